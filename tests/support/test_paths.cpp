/*
 * Joins relative paths onto the source-root and language-pack locations fixed at build time.
 */
#include "tests/support/test_paths.h"

std::string SourcePath(std::string_view relative) {
  return std::string(SUMVANE_SOURCE_ROOT) + "/" + std::string(relative);
}

std::string BuiltPackPath() {
  return SUMVANE_BUILT_PACK;
}
