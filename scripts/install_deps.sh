#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 machine, as root.
# Safe to run again: packages already present are skipped, and abseil is
# built once into a cache outside the checkout, keyed by version and flags.
set -euo pipefail

ABSL_VERSION=20220623
ABSL_FLAGS_KEY=cxx17-oldabi-shared
CACHE_ROOT="${SORVANE_CACHE:-$HOME/.cache/sorvane}"
ABSL_PREFIX="$CACHE_ROOT/abseil-$ABSL_VERSION-$ABSL_FLAGS_KEY"

packages=(g++ cmake make ninja-build pkg-config dpkg-dev libgoogle-glog-dev nlohmann-json3-dev googletest)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ -f "$ABSL_PREFIX/.complete" ]]; then
  echo "abseil: using $ABSL_PREFIX"
  exit 0
fi

# Debian's abseil source package, built with std::string_view, the old
# std::string ABI and its upstream inline namespace (lts_20220623).
src_list=/etc/apt/sources.list.d/debian-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  apt-get update -qq
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/sorvane-absl.XXXXXX")"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq abseil >/dev/null 2>&1)
src_dir="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'abseil-*' | head -n1)"
# Debian's packaging pins its own inline namespace and abseil's own
# string_view/optional/any/variant; put back upstream's configuration so that
# absl::string_view is std::string_view and symbols live in lts_20220623.
options="$src_dir/absl/base/options.h"
sed -i -E \
  -e 's/^#define ABSL_OPTION_USE_STD_(ANY|OPTIONAL|STRING_VIEW|VARIANT) .*/#define ABSL_OPTION_USE_STD_\1 2/' \
  -e "s/^#define ABSL_OPTION_INLINE_NAMESPACE_NAME .*/#define ABSL_OPTION_INLINE_NAMESPACE_NAME lts_$ABSL_VERSION/" \
  -e 's/^#define ABSL_OPTION_HARDENED .*/#define ABSL_OPTION_HARDENED 0/' \
  "$options"
grep -q "INLINE_NAMESPACE_NAME lts_$ABSL_VERSION" "$options" || {
  echo "abseil source is not LTS $ABSL_VERSION" >&2
  exit 1
}

rm -rf "$ABSL_PREFIX"
cmake -S "$src_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_STANDARD=17 -DABSL_PROPAGATE_CXX_STD=ON \
  -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_USE_CXX11_ABI=0 \
  -DCMAKE_INSTALL_PREFIX="$ABSL_PREFIX" \
  -DCMAKE_INSTALL_RPATH="$ABSL_PREFIX/lib" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
touch "$ABSL_PREFIX/.complete"
echo "abseil: built into $ABSL_PREFIX"
