// sumvane-cli: computes and checks checksums from the command line. Returns the exit status:
// 0 all well, 1 a file failed or did not match, a list checked nothing, or a usage error.
#pragma once

int RunCli(int argc, const char* const* argv);
