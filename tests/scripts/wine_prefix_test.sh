#!/usr/bin/env bash
# scripts/wine_prefix.sh, as the Windows stage ends: a stage that fails a check, or that a signal
# ends in the middle of a command, leaves nothing of its prefix running (its Wine programs and
# what it started), and touches neither another prefix's programs, nor a developer's own shell
# that names the prefix, nor the shell that started the stage. Stand-ins: a Wine program (a copy
# of sleep under a name of Wine's) and a wineserver that only records how it was called, so that
# what the server would end is left to the rest. Usage: wine_prefix_test.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
started=()
trap 'kill -KILL "${started[@]}" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin" "$work/prefix" "$work/other"
cp "$(command -v sleep)" "$work/bin/wine64-preloader"
cat > "$work/bin/wineserver" <<'STANDIN'
#!/bin/sh
echo "$WINEPREFIX $*" >> "$CALLS"
STANDIN
chmod +x "$work/bin/wineserver"
export CALLS="$work/calls" PATH="$work/bin:$PATH"

# A process that is there and has not ended (a zombie has).
alive() {
  local line
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  line=${line##*) }
  [ "${line%% *}" != Z ]
}
# The live processes whose environment names PREFIX, with their command lines; but SPARED.
carrying() {
  local dir
  for dir in /proc/[0-9]*; do
    alive "${dir#/proc/}" || continue
    [ "${dir#/proc/}" != "${2:-}" ] || continue
    if tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$1"; then
      echo "${dir#/proc/} $(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")"
    fi
  done
}
# start "NAME=VALUE..." PROGRAM: PROGRAM running for good in that environment and with no parent
# here (as Wine's services and what it starts detached have none in the stage); its pid in $pid.
start() {
  # shellcheck disable=SC2086 # a list of assignments
  pid=$(env $1 "$BASH" -c '"$0" 1000 >/dev/null 2>&1 & echo $!' "$2")
  started+=("$pid")
}
# Waits until FILE has been written, while the stage runs.
await() { until [ -s "$1" ] || ! alive "$caller"; do sleep 0.05; done; }

# The stage's own trap, as scripts/test_windows.sh sets it.
stage_trap=$(grep -m1 '^trap .* EXIT$' "$src/scripts/test_windows.sh") || { echo "FAIL: no EXIT trap in test_windows.sh"; exit 1; }

# The stage as scripts/test_windows.sh runs it, started by a caller that carries its variables
# itself: a Wine program of the prefix, a helper that a test of the stage left detached,
# another prefix's program and a developer's shell on the prefix run; in the stage, a
# background job that has already ended (the native self-test) and one that has not; then
# ENDING: "fail" (a check fails) or "signal" (SIGTERM while a command runs in the foreground).
for ending in fail signal; do
  before=$failures
  : > "$CALLS"
  rm -f "$work/stage.pid" "$work/foreground.pid" "$work/code"
  start "WINEPREFIX=$work/prefix" "$work/bin/wine64-preloader"
  start "WINEPREFIX=$work/prefix TARVION_WINE_STAGE=1" "$(command -v sleep)"
  start "WINEPREFIX=$work/other" "$work/bin/wine64-preloader"; theirs=$pid
  start "WINEPREFIX=$work/prefix" "$(command -v sleep)"; developer=$pid
  cat > "$work/stage.sh" <<STAGE
set -euo pipefail
echo \$\$ > "$work/stage.pid"
source "$src/scripts/wine_prefix.sh"
export WINEPREFIX="$work/prefix" TARVION_WINE_STAGE=1
$stage_trap
sleep 0 &
native_selftest=\$!
wait "\$native_selftest"
sleep 1000 &
if [ "$ending" = fail ]; then false; fi
"\$BASH" -c 'echo \$\$ > "$work/foreground.pid"; exec sleep 1000'
STAGE
  WINEPREFIX="$work/prefix" TARVION_WINE_STAGE=1 "$BASH" -c '"$BASH" "$1" 2>"$2"; echo "$?" >"$3"' caller \
    "$work/stage.sh" "$work/stage.err" "$work/code" 2>/dev/null &
  caller=$!
  if [ "$ending" = signal ]; then
    await "$work/foreground.pid"
    [ -s "$work/foreground.pid" ] || fail "signal: the stage ran no command in the foreground"
    kill -TERM "$(cat "$work/stage.pid")"
  fi
  wait "$caller"
  code=$(cat "$work/code" 2>/dev/null) || fail "$ending: the stage's caller was ended with it"
  [ "${code:-1}" -ne 0 ] || fail "$ending: the stage ended with exit code 0"
  grep -qxF "$work/prefix -k" "$CALLS" || fail "$ending: no 'wineserver -k' for the prefix; calls: $(cat "$CALLS")"
  left=$(carrying "$work/prefix" "$developer")
  [ -z "$left" ] || fail "$ending: still running from the prefix:"$'\n'"$left"
  alive "$theirs" || fail "$ending: another prefix's program was ended"
  alive "$developer" || fail "$ending: a developer's shell on the prefix was ended"
  [ "$failures" -eq "$before" ] || echo "$ending: the stage's stderr: $(cat "$work/stage.err")"
  for pid in $(carrying "$work/prefix" | cut -d' ' -f1) "$theirs"; do kill -KILL "$pid" 2>/dev/null; done
done

# What a stage killed outright left: ended before the next stage makes the prefix anew.
start "WINEPREFIX=$work/prefix" "$work/bin/wine64-preloader"
(source "$src/scripts/wine_prefix.sh" && end_wine_prefix "$work/prefix") || fail "end_wine_prefix failed"
left=$(carrying "$work/prefix")
[ -z "$left" ] || fail "a former stage's programs still run:"$'\n'"$left"

[ "$failures" -eq 0 ] && echo "wine_prefix.sh: all cases pass"
exit "$failures"
