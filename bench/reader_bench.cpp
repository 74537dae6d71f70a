// Time and peak memory of our readers on one input, for bench/memory_caps.sh:
//   reader_bench read <file>    the file's bytes read whole (the reference: holding the bytes)
//   reader_bench keyed <file>   the file opened as a keyed text file
//   reader_bench pack <pack>    the language catalogue built from a pack, flags decoded
// Prints one line: "<mode> ok=<0|1> items=<n> seconds=<s> peak_kib=<maximum resident KiB>".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "language/loading.h"
#include "os/files.h"
#include "settings/keyed_text_file.h"
#include "state/app_state.h"
#include "widgets/toolkit.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reader_bench read|keyed|pack <path>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string path = argv[2];
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  size_t items = 0;
  if (mode == "read") {
    const auto bytes = platform::ReadWholeFile(path);
    ok = bytes.has_value();
    items = bytes ? bytes->size() : 0;
  } else if (mode == "keyed") {
    keyed::KeyedTextFile file;
    ok = keyed::Open(file, path);
    items = file.entries.size();
    keyed::Close(file);
  } else if (mode == "pack") {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    if (!platform::Initialise(qtArgc, argv))
      return 1;
    BuildLanguageCatalogue(path);
    items = AppState.LanguageCatalogue.entries.size();
    ok = items > 0;
  } else {
    return 2;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s ok=%d items=%zu seconds=%.3f peak_kib=%ld\n", mode.c_str(), ok ? 1 : 0, items,
              seconds, usage.ru_maxrss);
  std::fflush(stdout);
  std::_Exit(0);  // no toolkit shutdown in the figures
}
