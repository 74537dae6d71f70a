// Where the tests find the files of the source tree and of the build.
#pragma once

#include <string>
#include <string_view>

// A path inside the source tree, e.g. SourcePath("resources/language_pack").
std::string SourcePath(std::string_view relative);
// The language pack the build puts beside the program.
std::string BuiltPackPath();
