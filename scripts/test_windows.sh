#!/usr/bin/env bash
# The Windows stage of the test command: builds Tarvion.exe and the Windows test programs
# with MinGW-w64 (into build/win32), checks what the .exe imports and carries, then runs it
# under Wine on its own X server against the native build's output (which scripts/build.sh
# has made): the sound export byte for byte, the banner within a pixel tolerance, every
# gallery capture, a profile under a non-ASCII folder name; the tests of the code that
# needs no window or device and of the Windows services (input, clipboard, registry,
# processes, downloads, hashing, the executable swap); and the input check and the
# self-test, checked as on Linux, the self-test's menu screens also drawn as the native
# build draws them. Wine's prefix is made once per run. TARVION_JOBS sets the build's and
# the tests' parallel jobs (all cores by default).
# --inner: the part that runs inside the X server (the script starts itself that way).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVION_BUILD_DIR:-$here/build}"
win="$build/win32"
stage="$win/stage"
# What the stage counts for the test command's closing lines (scripts/test_summary.py): its
# ctest run, its programs under Wine, and each check of its own as "passed NAME" or "failed NAME".
results="$build/test-results/windows"

fail() { echo "windows: $*" >&2; mkdir -p "$results" && echo "failed $*" >>"$results/checks.txt"; exit 1; }
checked() { echo "passed $*" >>"$results/checks.txt"; }
jobs="${TARVION_JOBS:-$(nproc)}"

if [ "${1:-}" != "--inner" ]; then
  started=$SECONDS
  rm -rf "$results"
  mkdir -p "$results"
  echo "== Windows: building Tarvion.exe and its tests (MinGW-w64)"
  cmake -S "$here" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$win" -j "$jobs"
  [ -x "$build/tarvion" ] || fail "the native build ($build/tarvion) is needed as the reference"
  # The X server first: a wineserver started without a display breaks every later window.
  # -noreset: see scripts/test.sh.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$here/scripts/test_windows.sh" --inner
  echo "== Windows stage: $((SECONDS - started)) s"
  exit 0
fi

exe="$win/Tarvion.exe"
version=$(sed -n 's/^project(tarvion VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
checks="$here/tests/app/windows"

echo "== Windows: what Tarvion.exe imports and carries"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
echo "imports: $(echo $imports)"
system_dlls=" kernel32.dll user32.dll gdi32.dll opengl32.dll winmm.dll shell32.dll dwmapi.dll imm32.dll
  advapi32.dll ole32.dll bcrypt.dll winhttp.dll msvcrt.dll "
for dll in $imports; do
  lower=$(echo "$dll" | tr 'A-Z' 'a-z')
  case "$system_dlls" in *" $lower"[[:space:]]*) ;; *) fail "Tarvion.exe needs $dll, which is no system DLL" ;; esac
done
python3 "$checks/check_exe.py" "$exe" "$build/assets/models.qxg" "$version"
checked "what Tarvion.exe imports and carries"

echo "== Windows: a fresh Wine prefix"
# Without its preloader a Wine start now and then dies at once (scripts/setup.sh says why).
[ -x /usr/lib/wine/wine64-preloader ] || fail "Wine's preloader is missing (Debian's wine64-preloader; scripts/setup.sh --tests installs it)"
source "$here/scripts/wine_prefix.sh"
# A stage killed outright could run no trap: what it left running goes before its prefix does.
end_wine_prefix "$stage/prefix" || fail "a former stage's programs still run from $stage/prefix"
rm -rf "$stage"
mkdir -p "$stage/home"
export WINEPREFIX="$stage/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The stage leaves nothing running, whether it passes, fails a check or is ended by a signal:
# the wineserver with every program of the prefix, and all that the stage starts from here on
# (the native self-test that plays meanwhile among it), which TARVION_WINE_STAGE marks.
export TARVION_WINE_STAGE=1
trap 'end_wine_prefix "$WINEPREFIX" || true' EXIT
# Non-ASCII arguments reach Windows programs through the locale's character set.
export LC_ALL=C.UTF-8
# Wine's waveOut streams (not in real time) into ALSA's null device; HOME holds that
# setting, so the user's own ~/.asoundrc stays untouched.
printf 'pcm.!default { type null }\n' >"$stage/home/.asoundrc"
export HOME="$stage/home"
wineboot -i >"$stage/wineboot.log" 2>&1 || { cat "$stage/wineboot.log" >&2; fail "wineboot failed"; }
# One wineserver for the whole stage, rather than one that Debian's wrapper (-p0) ends each
# time the last program does and the next start brings up again. wineboot's server goes
# first (the lock is the prefix's); the EXIT trap ends this one.
wineserver -w
wineserver -p || fail "no persistent wineserver"
# Injected moves would arrive doubled with Wine's pointer acceleration.
wine reg add 'HKCU\Control Panel\Mouse' /v MouseSpeed /d 0 /f >/dev/null 2>&1
# The faces the native build draws with, under the names Windows gives Segoe UI, so both
# builds render the same text.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf "$fonts/segoeui.ttf"
cp /usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf "$fonts/segoeuib.ttf"
for semibold in OpenSans-Semibold.ttf OpenSans-SemiBold.ttf; do
  [ -f "/usr/share/fonts/truetype/open-sans/$semibold" ] && cp "/usr/share/fonts/truetype/open-sans/$semibold" "$fonts/seguisb.ttf"
done
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/seguisym.ttf"

# A folder as Windows programs see it (Wine maps Z: onto /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
run_windows() { timeout 300 wine "$exe" "$@"; }
run_native() { SDL_AUDIODRIVER=dummy timeout 300 "$build/tarvion" "$@"; }

# The native self-test, the reference for the Windows one at the end, plays meanwhile on an
# X server of its own (its window must not meet the input the Windows tests inject).
mkdir -p "$stage/selftest/native" "$stage/selftest/windows"
(cd "$stage/selftest/native" && APPDATA="$stage/selftest/native/home" SDL_AUDIODRIVER=dummy exec timeout 600 \
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$build/tarvion" --selftest --shots out --scale 1 --speed 8 \
  >run.log 2>&1) &
native_selftest=$!

echo "== Windows: --export-sounds"
mkdir -p "$stage/sounds/native" "$stage/sounds/windows"
run_native --export-sounds "$stage/sounds/native" >/dev/null
run_windows --export-sounds "$(winpath "$stage/sounds/windows")" || fail "--export-sounds ended with $?"
count=0
for f in "$stage/sounds/native"/*.wav; do
  cmp -s "$f" "$stage/sounds/windows/$(basename "$f")" || fail "$(basename "$f") differs from the native build's"
  count=$((count + 1))
done
[ "$count" -eq 15 ] || fail "$count sound files instead of 15"
echo "sounds: all 15 WAV files byte-identical"
checked "--export-sounds"

echo "== Windows: --banner"
# Into a folder with a non-ASCII name: the argument, the captures and the run's own data
# folder all take it.
banner="$stage/banner/Tarvi$(printf '\xc3\xb3')n"
mkdir -p "$stage/banner/native" "$banner"
run_native --banner "$stage/banner/native" --scale 1 >/dev/null 2>&1 || fail "the native --banner failed"
run_windows --banner "$(winpath "$banner")" --scale 1 || fail "--banner ended with $?"
for f in "$stage/banner/native"/*.bmp; do
  name=$(basename "$f")
  [ -f "$banner/$name" ] || fail "--banner wrote no $name into $banner"
  echo -n "$name: "
  python3 "$checks/compare_bmp.py" "$f" "$banner/$name" || fail "$name differs from the native build's"
done
[ -f "$banner/data/settings.ini" ] || fail "--banner left no settings.ini in $banner/data"
checked "--banner"

echo "== Windows: a driver without OpenGL 3.3"
# Mesa offering 3.0 at most: the start-up check names the problem and ends with exit code 1
# (unattended, so without a message box that would wait for a click).
mkdir -p "$stage/old-gl"
rc=0
MESA_GL_VERSION_OVERRIDE=3.0 MESA_GLSL_VERSION_OVERRIDE=130 \
  run_windows --banner "$(winpath "$stage/old-gl")" 2>"$stage/old-gl.log" || rc=$?
[ "$rc" -eq 1 ] || { cat "$stage/old-gl.log" >&2; fail "exit code $rc instead of 1 without OpenGL 3.3"; }
grep -q "Your graphics driver does not support OpenGL 3.3." "$stage/old-gl.log" || fail "no start-up message"
echo "old OpenGL: exit code 1 with the message"
checked "a driver without OpenGL 3.3"

echo "== Windows: --gallery"
# Without a sound device (no null device for ALSA in this HOME): the program runs silent.
mkdir -p "$stage/gallery/native" "$stage/gallery/windows" "$stage/home-silent"
run_native --gallery "$stage/gallery/native" --scale 1 >/dev/null 2>&1 || fail "the native --gallery failed"
HOME="$stage/home-silent" run_windows --gallery "$(winpath "$stage/gallery/windows")" --scale 1 \
  2>"$stage/gallery.log" || { rc=$?; cat "$stage/gallery.log" >&2; fail "--gallery ended with $rc"; }
python3 "$checks/same_captures.py" "$stage/gallery/native" "$stage/gallery/windows"
checked "--gallery"

echo "== Windows: a profile under a non-ASCII folder name"
# An interactive start with APPDATA there: the planted settings are read, and all of them
# written back at the exit that closing the window causes. Wine sets APPDATA itself for the
# first program, so cmd hands ours down; it comes through the environment, and the program
# from the current folder, so the command line needs neither quotes nor non-ASCII text.
appdata="$stage/profile/Tarvi$(printf '\xc3\xb3')n"
mkdir -p "$appdata/Tarvion"
printf 'xp=4321\nvolume=0\ntutorialDone=1\ncheckUpdates=0\nfullscreen=0\n' >"$appdata/Tarvion/settings.ini"
(cd "$win" && TARVION_APPDATA="$(winpath "$appdata")" timeout 120 \
  wine cmd /c 'set APPDATA=%TARVION_APPDATA%&& Tarvion.exe') &
runner=$!
for _ in $(seq 1 120); do
  kill -0 "$runner" 2>/dev/null || break
  wine taskkill /IM Tarvion.exe >/dev/null 2>&1 || true
  sleep 0.5
done
wait "$runner" || fail "the interactive run ended with $?"
settings="$appdata/Tarvion/settings.ini"
# Text files end their lines with "\r\n" on Windows.
tr -d '\r' <"$settings" | grep -qx 'xp=4321' || fail "settings.ini under $appdata lost the planted XP"
keys=$(grep -c '=' "$settings")
golden_keys=$(grep -c '=' "$here/tests/core/profile/golden/settings_fresh.ini")
[ "$keys" -eq "$golden_keys" ] || fail "settings.ini holds $keys keys instead of $golden_keys"
[ "$(ls "$stage/profile")" = "$(basename "$appdata")" ] || fail "files went elsewhere: $(ls "$stage/profile")"
echo "profile: settings.ini read and written back under $(basename "$appdata")"
checked "a profile under a non-ASCII folder name"

echo "== Windows: tests under Wine"
# TARVION_WIN_EXE: the second-start check starts Tarvion.exe twice with one profile.
(cd "$win" && TARVION_WIN_EXE="$(winpath "$exe")" ctest --output-on-failure -j "$jobs" --timeout 300 \
  --output-junit "$results/ctest.xml")

echo "== Windows: --inputtest and --selftest"
# The native build's checks of both runs, pointed at the .exe: the exact counts of the
# input check, and a whole self-test with every capture and both reports.
TARVION_WINE_EXE="$exe" TARVION_WINE_SELFTEST_KEEP="$stage/selftest/windows" "$build/tests/app_tests" \
  --gtest_filter='*UnderWine*' --gtest_output="xml:$results/wine_runs.xml"

echo "== Windows: the self-test's menu screens against the native build's"
# The menu screens; the Armory's spinning gun, the rounds, the practice range and the
# overlays on them follow the wall clock and differ even between two native runs. Behind
# the menus an unattended run holds the scene still, so the same screen differs only where
# its text follows the clock (the minutes of the history's rows): measured, at most 0.01
# levels and 0.01 % of the pixels, between two native runs or the two builds; the closest
# two different screens differ by 4.7 levels and 2.9 %.
rc=0
wait "$native_selftest" || rc=$?
[ "$rc" -eq 0 ] || { cat "$stage/selftest/native/run.log" >&2; fail "the native self-test ended with $rc"; }
python3 "$checks/same_captures.py" "$stage/selftest/native/out" "$stage/selftest/windows" \
  --alike 01_home 02_setup_game 03_setup_mouse 04_setup_style 05_setup_ready 06_dpi_tool 07_converter \
  08_settings 08b_calibrate 13_results 14_results_lower 14b_check_results 15_history 15b_tools \
  --mean-limit 0.5 --share-limit 0.002 || fail "a menu screen is drawn differently from the native build's"
checked "the self-test's menu screens against the native build's"
