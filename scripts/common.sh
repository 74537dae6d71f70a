# Shared by ./run and ./test: install what is missing, then build incrementally.
# shellcheck shell=bash

SUMVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SUMVANE_BUILD="${SUMVANE_BUILD:-$SUMVANE_ROOT/build}"

# Everything the build, the program and the tests need, by Debian package name.
SUMVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libarchive-dev libpng-dev libssl-dev zlib1g-dev
  libdeflate-dev libisal-dev libxcb1-dev libwayland-dev libxxhash-dev
  libgpgme-dev libsodium-dev  # checking a checksum list's OpenPGP and minisign/signify signature
  gnupg gpg-agent  # GnuPG checks OpenPGP signatures (through GPGME); the tests make keys with it
  minisign signify-openbsd  # the tests make keys and signatures with them
  qt6-wayland  # Qt's Wayland platform plugin: what a Wayland desktop starts the program with
  libgtest-dev clang libclang-rt-14-dev openssl
  xvfb xdotool xclip x11-utils python3
  weston  # a headless compositor (and weston-debug) for the Wayland end-to-end test
  clang-format clang-tidy shellcheck
  # The Debian package, built from debian/ (dpkg-buildpackage, dh); checks of what it installs.
  dpkg-dev debhelper file lintian appstream desktop-file-utils bash-completion
  debootstrap  # packaging/debootstrap_check.sh: the package on a clean system
  libglib2.0-bin shared-mime-info  # which entry a desktop picks for a type (gio mime)
  fonts-liberation fonts-dejavu-core fonts-ipafont-gothic qt6-translations-l10n imagemagick
)

step() { printf '\n==> %s\n' "$*"; }

install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "${SUMVANE_PACKAGES[@]}"; do
    if ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    step "packages: all present"
    return 0
  fi
  step "packages: installing ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build_tree() {
  step "configure: $SUMVANE_BUILD"
  # Warnings are errors in the tree we test; an existing build tree gets that turned on too.
  if [ ! -f "$SUMVANE_BUILD/build.ninja" ]; then
    cmake -S "$SUMVANE_ROOT" -B "$SUMVANE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSUMVANE_WERROR=ON
  elif ! grep -q '^SUMVANE_WERROR:BOOL=ON$' "$SUMVANE_BUILD/CMakeCache.txt"; then
    cmake "$SUMVANE_BUILD" -DSUMVANE_WERROR=ON
  fi
  step "build"
  cmake --build "$SUMVANE_BUILD" -- -j"$(nproc)"
}
