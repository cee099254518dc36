# Ending a Wine prefix and what runs from it, for scripts/test_windows.sh (sourced). Nothing
# here stops half-way on a failing command: it runs in an EXIT trap under set -e, where the
# first command that fails would end the trap right there and leave the rest running.

# The processes that run from PREFIX: Wine's server and the prefix's Windows programs and
# services, whose environment names it, and whatever else a stage started (marked with
# TARVION_WINE_STAGE=1), such as a test's helper that Wine started detached and that outlives
# the test. Not a shell of a developer's own that merely names the prefix, nor the shell that
# asks and those it runs in (a caller may carry both).
wine_prefix_processes() {
  local dir pid line rest var exe named marked spared=" $BASHPID "
  # The asking shell's ancestors, up to init.
  pid=$BASHPID
  while [ "$pid" -gt 1 ] && read -r line 2>/dev/null <"/proc/$pid/stat"; do
    rest=${line##*) }
    rest=${rest#* }
    pid=${rest%% *}
    spared="$spared$pid "
  done
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    case "$spared" in *" $pid "*) continue ;; esac
    read -r line 2>/dev/null <"$dir/stat" || continue
    rest=${line##*) }
    # A zombie has ended already.
    [ "${rest%% *}" != Z ] || continue
    named=0 marked=0
    while IFS= read -r -d '' var; do
      case "$var" in
        "WINEPREFIX=$1") named=1 ;;
        TARVION_WINE_STAGE=1) marked=1 ;;
      esac
    done 2>/dev/null <"$dir/environ"
    [ "$named" = 1 ] || continue
    if [ "$marked" = 0 ]; then
      exe=$(readlink "$dir/exe" 2>/dev/null) || continue
      case "${exe##*/}" in wine*) ;; *) continue ;; esac
    fi
    echo "$pid"
  done
}

# end_wine_prefix PREFIX: ends PREFIX's wineserver, and with it every program it serves, then
# whatever else still runs from PREFIX (a Wine program that was starting just then and brought
# up a server of its own; of the stage, the command a signal interrupted or a native program
# it runs meanwhile): asked to end first, killed when it has not. Returns once nothing is left, or names
# what is after a minute (a process stuck in the kernel) and returns 1.
end_wine_prefix() (
  set +e +o pipefail
  prefix="$1"
  [ -n "$prefix" ] || exit 0
  # -k interrupts the server, kills it if it has not gone within ten seconds, and waits for it.
  [ ! -d "$prefix" ] || WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
  signal=TERM
  for _ in $(seq 1 120); do
    pids=$(wine_prefix_processes "$prefix")
    [ -n "$pids" ] || exit 0
    kill -"$signal" $pids 2>/dev/null
    signal=KILL
    sleep 0.5
  done
  echo "still running from $prefix:" >&2
  for pid in $(wine_prefix_processes "$prefix"); do
    echo "  $pid $(tr '\0' ' ' 2>/dev/null </proc/"$pid"/cmdline)" >&2
  done
  exit 1
)
