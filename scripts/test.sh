#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
# Window tests run under Xvfb with Mesa; Tarvion.exe is built with MinGW-w64 and run under Wine;
# then the tests run once more built with AddressSanitizer and UBSan (scripts/test_sanitizers.sh).
# Ends with a line per stage and one for the whole run (scripts/test_summary.py), also when a
# stage fails: the command then exits with that stage's code.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVION_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh" --tests

# Each stage leaves its results in a folder of its own here; steps.tsv names them, with how
# each step ended.
results="$build/test-results"
rm -rf "$results"
mkdir -p "$results"
steps="$results/steps.tsv"
: > "$steps"
# step NAME [RESULT_FILE...] -- COMMAND...: a failed step ends the run, after the closing lines.
step() {
  local name="$1" files=() status=0
  shift
  while [ "$1" != -- ]; do files+=("$1"); shift; done
  shift
  "$@" || status=$?
  { printf '%s\t%s' "$name" "$status"; printf '\t%s' "${files[@]}"; printf '\n'; } >> "$steps"
  if [ "$status" -ne 0 ]; then
    python3 "$here/scripts/test_summary.py" "$steps" || true
    exit "$status"
  fi
}

# The include rules come from the build's own description of its layers (layers.json), so
# the tree is configured first and checked before anything is compiled.
configure() { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; }
step configure -- configure
echo "== include rules"
step "include rules" -- python3 "$here/scripts/check_includes.py" --layers "$build/layers.json" "$here"

step build -- bash "$here/scripts/build.sh"

# The stage's checks outside ctest, its ctest run under Wine, and its programs under Wine.
step "Windows stage" "$results/windows/checks.txt" "$results/windows/ctest.xml" \
  "$results/windows/wine_runs.xml" -- bash "$here/scripts/test_windows.sh"

echo "== tests"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# -noreset: an X server resets whenever its last client leaves, and drops the connections being
# made meanwhile; with the tests coming and going, a test's window would now and then be one.
step "native tests" "$results/native.xml" -- xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 --output-junit "$results/native.xml"

step "sanitizer tests" "$results/sanitizers/ctest.xml" -- bash "$here/scripts/test_sanitizers.sh"

python3 "$here/scripts/test_summary.py" "$steps"
