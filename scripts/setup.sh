#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks and fetches Dear ImGui into the build tree: the
# packages that building and running the program need, with --tests also those of the tests.
# Safe to run again: every step is skipped when its result is already there.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVION_BUILD_DIR:-$here/build}"
third="$build/third_party"
imgui_version="1.90.1+ds-1"
imgui_tarball="imgui_1.90.1+ds.orig.tar.xz"
imgui_sha256="ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c"
imgui_dir="$third/imgui"

fail() { echo "setup: $*" >&2; exit 1; }

usage="usage: setup.sh [--tests]  (without --tests: what building and running the program needs)"
tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    *) fail "unknown argument '$arg'; $usage" ;;
  esac
done

# What scripts/run.sh needs to build and start the program, Xvfb included for a machine without
# a display. The configure step also asks for GoogleTest, Google Benchmark and Python, as the
# tests and benchmarks are on by default.
run_packages=(cmake g++ make pkg-config libsdl2-dev libgl-dev libx11-dev libxi-dev libxtst-dev
  libxcb1-dev libcurl4-openssl-dev libssl-dev libgtest-dev libbenchmark-dev python3
  fonts-open-sans fonts-dejavu-core ca-certificates xz-utils xvfb xauth libgl1-mesa-dri)
# What the tests add (scripts/test.sh): xclip and openbox for the clipboard and window tests,
# clang's libFuzzer, and the Windows stage's MinGW-w64, GoogleTest sources and Wine.
# wine64-preloader, which wine64 only suggests, reserves the addresses Wine must have before
# anything else is mapped: without it about one Wine start in a few thousand finds its heap
# where the Windows shared data goes and ends at once with exit code 1.
test_packages=(xclip openbox clang libclang-rt-14-dev g++-mingw-w64-x86-64 googletest
  wine wine64 wine64-preloader)

packages=("${run_packages[@]}")
[ "$tests" -eq 0 ] || packages+=("${test_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Root, or sudo, only when there is something to install.
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=()
  elif command -v sudo >/dev/null; then sudo_cmd=(sudo)
  else fail "not root and no sudo to install what is missing: run 'apt-get install --no-install-recommends ${missing[*]}' as root"
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q || fail "apt-get update failed"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || fail "apt-get install failed for: ${missing[*]}"
fi

if [ ! -f "$imgui_dir/.complete" ]; then
  echo "setup: fetching Dear ImGui $imgui_version"
  work="$third/imgui-fetch"
  # Run as root in another user's checkout, what this makes is left to that user, also when it
  # fails: a build tree of root's stops their next configure. It all lies in the first folder
  # on the way to Dear ImGui that is not there yet, and in the fetch's work folder.
  if [ "$(id -u)" -eq 0 ] && owner=$(stat -c '%u:%g' "$here") && [ "${owner%%:*}" != 0 ]; then
    made="$imgui_dir"
    while [ ! -e "$(dirname "$made")" ]; do made=$(dirname "$made"); done
    trap 'for f in "$made" "$work"; do [ ! -e "$f" ] || chown -R "$owner" "$f"; done' EXIT
  fi
  rm -rf "$work" "$imgui_dir"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
  uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1=="deb" { for (i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || fail "no Debian archive found in the apt sources"
  cat > "$work/imgui.sources" <<SRC
Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_opts=(-o Dir::Etc::sourcelist="$work/imgui.sources" -o Dir::Etc::sourceparts=/dev/null
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -q >"$work/update.log" 2>&1 \
    || { cat "$work/update.log" >&2; fail "could not read the trixie source list"; }
  (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "imgui=$imgui_version") \
    >"$work/source.log" 2>&1 || { cat "$work/source.log" >&2; fail "could not download the imgui source package"; }
  [ -f "$work/src/$imgui_tarball" ] || fail "$imgui_tarball was not downloaded"
  echo "$imgui_sha256  $work/src/$imgui_tarball" | sha256sum -c --quiet - \
    || fail "$imgui_tarball has the wrong sha256"
  mkdir -p "$work/unpack"
  tar -xJf "$work/src/$imgui_tarball" -C "$work/unpack" || fail "could not unpack $imgui_tarball"
  top=$(find "$work/unpack" -maxdepth 2 -name imgui.h -printf '%h\n' | head -n 1)
  [ -n "$top" ] && [ -f "$top/backends/imgui_impl_sdl2.cpp" ] || fail "unexpected layout in $imgui_tarball"
  mv "$top" "$imgui_dir"
  touch "$imgui_dir/.complete"
  rm -rf "$work"
fi
echo "setup: ready (Dear ImGui in $imgui_dir)"
