#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine for CTest (the emulator of cmake/win32.cmake).
# The prefix comes from WINEPREFIX (scripts/test_windows.sh makes it once per run). Wine's
# console turns "\n" into "\r\n"; the carriage returns are dropped so that CTest reads the
# test lists and the output as it does on Linux.
# A program that dies inside Wine before it prints anything (Wine failing to start it, or a
# wineserver going away under it) leaves an empty log, which looks like a test failing
# without a word; for that case Wine's exit status and its stderr are named at the end. Every
# test program prints, so an empty log with exit status 0 is such a death too, not a pass.
# Wine's own errors stay on (and nothing else of its log): they are what says why it died.
set -o pipefail
export WINEDEBUG="-all,err+all"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
keep=$(mktemp -d "${TMPDIR:-/tmp}/wine_run.XXXXXX") || exit 1
trap 'rm -rf "$keep"' EXIT
started=$(date +%s%N)
# stdout goes on through fd 3; stderr reaches the caller as it comes and is kept as well.
{
  { wine "$@" 2>&1 1>&3 3>&-; echo "$?" >"$keep/status"; } | tee "$keep/stderr" >&2
} 3>&1 | tr -d '\r' | tee "$keep/stdout"
piped=$?
status=$(cat "$keep/status" 2>/dev/null) || status=1
[ "$status" -ne 0 ] || status=$piped
if [ ! -s "$keep/stdout" ]; then
  elapsed=$((($(date +%s%N) - started) / 1000000))
  how="exit status $status"
  [ "$status" -le 128 ] || how="$how (signal $((status - 128)))"
  [ "$status" -ne 0 ] || status=1
  {
    echo "wine_run: wine $1 ended with $how after $elapsed ms, having printed nothing on stdout."
    if [ -s "$keep/stderr" ]; then
      echo "wine_run: what Wine printed on stderr:"
      sed 's/^/  | /' "$keep/stderr"
    else
      echo "wine_run: Wine printed nothing on stderr either (WINEDEBUG=$WINEDEBUG)."
    fi
  } >&2
fi
exit "$status"
