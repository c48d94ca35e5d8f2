#!/usr/bin/env bash
# End-to-end runs of the Windows production under Wine, on a virtual X display with Mesa's
# GL, with a PulseAudio daemon on a null sink (whose monitor records what played) or with
# no audio server at all.
#
#   wine_e2e.sh cross-build SOURCE_DIR BUILD_DIR
#   wine_e2e.sh SCENARIO EXE OUT_DIR CHECK_TOOL
#
# The scenarios every target system runs are in tests/e2e/e2e_scenarios.sh, over this
# system's adapter (wine_platform.sh); those only Windows has are below. Screenshots, the
# recording and logs stay in OUT_DIR. Exit status: 0 passed, 1 failed, 77 skipped (a needed
# program is not installed). The session (display, audio server, waits, screenshots,
# cleanup) comes from e2e_environment.sh.
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../e2e_environment.sh"

# ---- The cross build ---------------------------------------------------------------------

cross_build() {
  local source_dir=$1 build_dir=$2
  command -v x86_64-w64-mingw32-g++ >/dev/null ||
    skip "x86_64-w64-mingw32-g++ is not installed (scripts/setup-debian.sh installs g++-mingw-w64-x86-64)"
  rm -rf "$build_dir"
  "$source_dir/scripts/build-windows.sh" "$build_dir" || fail "the cross build failed"
  local exe=$build_dir/bin/ombrevalisse.exe
  [ -s "$exe" ] || fail "$exe was not built"
  local headers
  headers=$(x86_64-w64-mingw32-objdump -p "$exe") || fail "$exe is not a Windows executable"
  grep -q "^Magic.*020b" <<<"$headers" || fail "$exe is not a 64-bit (PE32+) executable"
  grep -Eq "^Subsystem[[:space:]]+0*2[[:space:]]" <<<"$headers" ||
    fail "$exe is not a Windows GUI program (it would open a console)"
  # Self-contained: only DLLs that every Windows installation has.
  local dlls unexpected
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
  echo "imports: $(tr '\n' ' ' <<<"$dlls")"
  unexpected=$(grep -Evx 'kernel32.dll|user32.dll|gdi32.dll|opengl32.dll|winmm.dll|msvcrt.dll' <<<"$dlls")
  [ -z "$unexpected" ] || fail "$exe needs DLLs that do not come with Windows: $unexpected"
  for dll in user32.dll gdi32.dll opengl32.dll winmm.dll; do
    grep -qx "$dll" <<<"$dlls" || fail "$exe does not import $dll"
  done
  # The folder a user copies from holds the product alone (test helpers go elsewhere).
  local others
  others=$(find "$build_dir/bin" -mindepth 1 -maxdepth 1 ! -name ombrevalisse.exe -printf '%f ')
  [ -z "$others" ] || fail "$build_dir/bin holds more than the product: $others"
  echo "PASSED: $exe is a self-contained 64-bit Windows GUI program, alone in its folder"
  exit 0
}

if [ "${1:-}" = cross-build ]; then
  [ $# -eq 3 ] || fail "usage: $0 cross-build SOURCE_DIR BUILD_DIR"
  cross_build "$2" "$3"
fi

source "$here/wine_platform.sh"
source "$here/../e2e_scenarios.sh"

[ $# -eq 4 ] || fail "usage: $0 SCENARIO EXE OUT_DIR CHECK_TOOL"
scenario=$1 exe=$2 out=$3 check=$4
begin_wine_session

# ---- Windows-only scenarios --------------------------------------------------------------

# No audio server: the device does not open and the fallback clock carries the run to its
# end. The Windows build says nothing of the missing device, so the start of playback is not
# known here to the second (the first frame after the loading screen is seen only by the
# next poll, seconds late on a loaded machine): the run must last at least the Fractal
# part's 30 s from the moment its window opened. This replaces the shared scenario of the
# same name, whose bounds on both sides need that start.
scenario_fractal_without_audio_server() {
  platform_start_display
  platform_launch
  platform_start_run Down 1 2
  local shown ended ran
  shown=$(now)
  wait_for_demo_exit 840
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without an audio server ended with $demo_rc, not 0 (124: it did not end)"
  ran=$(seconds_between "$shown" "$ended")
  echo "the run without an audio server ended by itself with 0, $ran s after the window opened"
  awk -v r="$ran" 'BEGIN { exit !(r >= 30) }' || fail "it ended after $ran s, before 30 s of the Fractal part"
  echo "PASSED: without an audio server the fallback clock ran the Fractal part to its end"
}

# A driver without OpenGL 3.0: a message box says so, and its OK ends the process with a
# non-zero code. Mesa is told to report version 2.1.
scenario_old_gl_message_box() {
  platform_start_display
  MESA_GL_VERSION_OVERRIDE=2.1 platform_launch
  choose "$resolution_field" Down 6
  choose "$fsaa_field" Up 5
  choose "$sfx_field" Up 2
  click "$offend_button"
  local box
  box=$(wait_for_window '^Ombrevalisse$' 60) || fail "no message box appeared (see $out/demo.log)"
  box_shot() { screenshot "$1" "$box"; }
  shot_until_still 30 box_shot message_box || fail "the message box did not finish drawing"
  grep -q "An OpenGL 3.0 compatibility context is required; the driver gave 2.1" "$out/demo.log" ||
    fail "the message does not say that OpenGL 3.0 is required (see $out/demo.log)"
  demo_alive || fail "the process ended before the message box was dismissed"
  local geometry w h
  geometry=$(xdotool getwindowgeometry --shell "$box")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry") h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  # The OK button sits at the bottom centre of the box.
  xdotool mousemove --window "$box" $((w / 2)) $((h - 22)) click 1
  wait_for_demo_exit 15
  [ "$demo_rc" -ne 124 ] || fail "OK on the message box did not end the process"
  [ "$demo_rc" -ne 0 ] || fail "the process ended with 0 after a fatal error"
  echo "PASSED: without OpenGL 3.0 a message box explained it and the process ended with $demo_rc"
}

run_scenario "$scenario"
