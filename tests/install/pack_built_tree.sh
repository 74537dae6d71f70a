#!/usr/bin/env bash
# Packs an already built tree with the project's debian/ folder, as `dpkg-buildpackage -b` packs
# its own build, without building anything again: the tests check the package of the very tree
# they tested. Leaves sumvane_<version>_<arch>.deb in the output folder.
#   pack_built_tree.sh <build folder> <output folder>
set -euo pipefail
build="$(cd "$1" && pwd)" out="$2"
source_root="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
mkdir -p "$out/source"
cp -r "$source_root/debian" "$out/source/"
cd "$out/source"
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -STimestamp)"
export SOURCE_DATE_EPOCH
# No debug-symbol package: the tests look at the package itself.
SUMVANE_BUILT_TREE="$build" DEB_BUILD_OPTIONS="nocheck noautodbgsym" debian/rules binary
