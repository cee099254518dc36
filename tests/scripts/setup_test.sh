#!/usr/bin/env bash
# scripts/setup.sh's choice of what to install and how: on a PATH of its own with stand-ins for
# id (the user), dpkg-query (which packages are there), sudo and apt-get (which record how they
# were called), and a build tree whose Dear ImGui is already fetched. Then whom it leaves what it
# makes to, with stand-ins for stat (the checkout's owner) and chown (which records).
# Usage: setup_test.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/tools" "$work/build/third_party/imgui"
: > "$work/build/third_party/imgui/.complete"
# The real tools setup.sh uses on its way, and nothing else: no sudo unless a case adds it.
for tool in dirname grep rm mkdir awk cat; do
  real="$(command -v "$tool")" || { echo "FAIL: no $tool on this machine"; exit 1; }
  ln -s "$real" "$work/tools/$tool"
done
cat > "$work/tools/id" <<'STANDIN'
#!/bin/sh
[ "$*" = "-u" ] || { echo "id stand-in: unexpected arguments: $*" >&2; exit 2; }
echo "$STANDIN_UID"
STANDIN
# Every package is installed but those in STANDIN_MISSING; answers as dpkg-query -W -f does.
cat > "$work/tools/dpkg-query" <<'STANDIN'
#!/bin/sh
format=""; status=0
while [ $# -gt 0 ]; do
  case "$1" in
    -W|--show) ;;
    -f|--showformat) shift; format="$1" ;;
    -f*) format="${1#-f}" ;;
    --showformat=*) format="${1#--showformat=}" ;;
    -*) echo "dpkg-query stand-in: unexpected option $1" >&2; exit 2 ;;
    *)
      case " $STANDIN_MISSING " in
        *" $1 "*) echo "dpkg-query: no packages found matching $1" >&2; status=1 ;;
        *) [ -n "$format" ] || { echo "dpkg-query stand-in: no format" >&2; exit 2; }
           line="$format"
           while case "$line" in *'${Status}'*) true ;; *) false ;; esac; do
             line="${line%%\$\{Status\}*}install ok installed${line#*\$\{Status\}}"
           done
           while case "$line" in *'${Package}'*) true ;; *) false ;; esac; do
             line="${line%%\$\{Package\}*}$1${line#*\$\{Package\}}"
           done
           printf '%b' "$line" ;;
      esac ;;
  esac
  shift
done
exit "$status"
STANDIN
cat > "$work/tools/apt-get" <<'STANDIN'
#!/bin/sh
echo "${VIA:+$VIA }apt-get $*" >> "$RECORD"
STANDIN
cat > "$work/tools/stat" <<'STANDIN'
#!/bin/sh
[ "$1 $2" = "-c %u:%g" ] || { echo "stat stand-in: unexpected arguments: $*" >&2; exit 2; }
echo "$STANDIN_OWNER"
STANDIN
cat > "$work/tools/chown" <<'STANDIN'
#!/bin/sh
echo "chown $*" >> "$RECORD"
STANDIN
cat > "$work/sudo" <<'STANDIN'
#!/bin/sh
VIA=sudo exec "$@"
STANDIN
chmod +x "$work/tools/"* "$work/sudo"
export RECORD="$work/record"

# run NAME UID SUDO(yes|no) "MISSING" ARGS...: setup.sh's output in $work/NAME.out, its code in
# $code; the build tree is $BUILD, the checkout's owner $OWNER.
run() {
  local name="$1" uid="$2" sudo="$3" missing="$4"
  shift 4
  rm -rf "$work/bin" "$RECORD"
  cp -a "$work/tools" "$work/bin"
  [ "$sudo" = no ] || cp "$work/sudo" "$work/bin/sudo"
  : > "$RECORD"
  env -i PATH="$work/bin" HOME="$work" TARVION_BUILD_DIR="${BUILD:-$work/build}" RECORD="$RECORD" \
    STANDIN_UID="$uid" STANDIN_MISSING="$missing" STANDIN_OWNER="${OWNER:-0:0}" \
    "$BASH" "$src/scripts/setup.sh" "$@" \
    > "$work/$name.out" 2>&1
  code=$?
}
show() { printf '%s\n--- output:\n%s\n--- calls:\n%s' "$1" "$(cat "$work/$2.out")" "$(cat "$RECORD")"; }

# name | uid | sudo | missing | arguments | exit 0? | the install line (empty: none) | the message
# A user without root or sudo is never asked for either when nothing is missing, and is told
# exactly which packages are, when some are. The run set leaves the tests' packages alone.
cases=(
  "complete-tests|1000|no||--tests|yes||setup: ready"
  "complete-run|1000|no||-|yes||setup: ready"
  "tests-only-missing-run|1000|no|xclip wine64-preloader|-|yes||setup: ready"
  "missing-no-sudo|1000|no|libsdl2-dev xclip|--tests|no||run 'apt-get install --no-install-recommends libsdl2-dev xclip' as root"
  "missing-run-no-sudo|1000|no|wine cmake|-|no||run 'apt-get install --no-install-recommends cmake' as root"
  "missing-sudo|1000|yes|wine64-preloader|--tests|yes|sudo apt-get install -y -q --no-install-recommends wine64-preloader|setup: installing wine64-preloader"
  "missing-root|0|yes|xvfb xclip|-|yes|apt-get install -y -q --no-install-recommends xvfb|setup: installing xvfb"
  "unknown-argument|1000|no||--test|no||usage: setup.sh [--tests]"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name uid sudo missing args ok install message <<< "$row"
  if [ "$args" = - ]; then run "$name" "$uid" "$sudo" "$missing"; else run "$name" "$uid" "$sudo" "$missing" "$args"; fi
  if [ "$ok" = yes ]; then
    [ "$code" -eq 0 ] || fail "$(show "$name: exit code $code" "$name")"
  else
    [ "$code" -ne 0 ] || fail "$(show "$name: exit code 0" "$name")"
  fi
  grep -qF -- "$message" "$work/$name.out" || fail "$(show "$name: no '$message'" "$name")"
  # Only the missing packages are named, and installed only when they can be.
  if [ -z "$install" ]; then
    grep -q "install" "$RECORD" && fail "$(show "$name: installed something" "$name")"
  else
    grep -qxF -- "$install" "$RECORD" || fail "$(show "$name: not installed with '$install'" "$name")"
  fi
done

# name | uid | the checkout's owner | build tree (fresh: not there yet; empty: there, without
# third_party; fetched: Dear ImGui in it)
# | what is left to the owner (empty: nothing). The fetch itself fails on the stand-ins, after
# setup has made its folders. Only root, in a checkout of another user's, hands anything over.
mkdir -p "$work/fresh"
owner_cases=(
  "root-in-a-users-checkout|0|1000:1000|fresh|$work/fresh/build"
  "root-in-a-users-build-tree|0|1000:1000|empty|$work/fresh/build/third_party"
  "root-in-roots-checkout|0|0:0|fresh|"
  "a-user-in-their-checkout|1000|1000:1000|fresh|"
  "root-with-nothing-to-fetch|0|1000:1000|fetched|"
)
for row in "${owner_cases[@]}"; do
  IFS='|' read -r name uid OWNER tree handed <<< "$row"
  BUILD="$work/build"
  [ "$tree" = fetched ] || { BUILD="$work/fresh/build"; rm -rf "$BUILD"; }
  [ "$tree" != empty ] || mkdir "$BUILD"
  run "$name" "$uid" no ""
  if [ -z "$handed" ]; then
    grep -q "^chown" "$RECORD" && fail "$(show "$name: handed something over" "$name")"
  else
    grep -qxF "chown -R $OWNER $handed" "$RECORD" || fail "$(show "$name: $handed not left to $OWNER" "$name")"
  fi
done
unset BUILD OWNER

[ "$failures" -eq 0 ] && echo "setup.sh: all cases pass"
exit "$failures"
