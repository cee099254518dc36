#!/usr/bin/env bash
# The window tests' harness (tests/support/test_window.h, REQUIRE_GL, the test's own X server
# of private_x.h): a test that needs a window is skipped only where no display is given at all
# (or no Xvfb is installed, for its own server); where DISPLAY or WAYLAND_DISPLAY names one that
# gives no window, or Xvfb does not start, it fails and says why. Runs one test of each harness
# with displays that are not there and an Xvfb that ends at once.
# Usage: window_harness_test.sh RENDER_TESTS PLATFORM_SYSTEM_TESTS
set -uo pipefail
render="$1"
platform="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A PATH whose Xvfb ends at once, and one with no Xvfb (but a shell to look for it with).
mkdir -p "$work/broken" "$work/none"
printf '#!/bin/sh\nexit 1\n' > "$work/broken/Xvfb"
chmod +x "$work/broken/Xvfb"
ln -s "$(command -v sh)" "$work/none/sh"

# program | test | environment (env(1) options) | outcome | what the output must hold
cases=(
  "$render|Scene.GunFlashAndDebrisAppearOnlyPastTheirThresholds|-u DISPLAY -u WAYLAND_DISPLAY|SKIPPED|no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  "$render|Scene.GunFlashAndDebrisAppearOnlyPastTheirThresholds|-u WAYLAND_DISPLAY DISPLAY=:65000|FAILED|XOpenDisplay(\":65000\") fails too"
  "$render|Scene.GunFlashAndDebrisAppearOnlyPastTheirThresholds|-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=tarvion-none|FAILED|no window: SDL"
  "$platform|WindowOnScreen.TheSmallestSizeIsAHintToTheWindowManager|-u DISPLAY -u WAYLAND_DISPLAY|SKIPPED|no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  "$platform|WindowOnScreen.TheSmallestSizeIsAHintToTheWindowManager|-u WAYLAND_DISPLAY DISPLAY=:65000|FAILED|XOpenDisplay(\":65000\") fails too"
  "$platform|DesktopScaleOnScreen.TheScaleFollowsTheDesktopsXftDpi|PATH=$work/broken:$PATH|FAILED|Xvfb is there but did not start"
  "$platform|DesktopScaleOnScreen.TheScaleFollowsTheDesktopsXftDpi|PATH=$work/none|SKIPPED|no Xvfb"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program test environment outcome expected <<< "$row"
  # shellcheck disable=SC2086 # the environment is a list of options
  output=$(env $environment "$program" --gtest_filter="$test" 2>&1)
  what="$(basename "$program") $test with $environment"
  grep -qF "[  $outcome" <<< "$output" || fail "$what: not $outcome"$'\n'"$output"
  grep -qF -- "$expected" <<< "$output" || fail "$what: no '$expected'"$'\n'"$output"
done

[ "$failures" -eq 0 ] && echo "window harness: all cases pass"
exit "$failures"
