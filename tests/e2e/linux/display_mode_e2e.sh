#!/usr/bin/env bash
# The display mode given back: on an X server (Xorg with its dummy driver) whose screen runs
# 1280 x 720 and also offers 640 x 480, a 640 x 480 run switches the screen to that mode, and
# every ending the process lives through gives the screen its 1280 x 720 back, as xrandr sees.
#
#   display_mode_e2e.sh ENDING EXE OUT_DIR CHECK_TOOL
#
# Endings: escape, close_request, window_destroyed, interrupt_signal, terminate_signal,
# display_connection_killed. Exit status: 0 passed, 1 failed, 77 skipped (Xorg, its dummy
# driver or a needed program is missing).
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../e2e_environment.sh"
source "$here/launcher_steps.sh"
source "$here/../dummy_xorg.sh"

[ $# -eq 4 ] || fail "usage: $0 ENDING EXE OUT_DIR CHECK_TOOL"
ending=$1 exe=$2 out=$3 check=$4
require_programs xdotool import convert
require_dummy_xorg
[ -x "$exe" ] || fail "$exe does not exist"
demo_command=("$exe")
begin_session /tmp/ombrevalisse-display-mode.XXXXXX
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 SDL_AUDIODRIVER=dummy

start_dummy_xorg
mode_is 1280x720+0+0 || fail "the dummy screen does not start at 1280 x 720: $(output_mode), screen $(screen_size)"
xrandr | grep -q '^ *640x480 ' || fail "the dummy screen offers no 640 x 480 mode"
start_demo
wait_for_launcher
offend_small_run
wait_until 60 mode_is 640x480+0+0 ||
  fail "the 640 x 480 run did not switch the screen to that mode: $(output_mode), screen $(screen_size)"
note "the screen runs 640 x 480"
wait_for_presentation 640x480
# The ending comes once the production draws in its window (its GL context made), as a
# viewer's would: a window destroyed before that meets the context's creation instead.
screen_shot() { save_screenshot "$1" -window root; }
drawn() { [ "$(convert "$out/shown.png" -format %k info:)" -gt 16 ]; }
shot_until 60 screen_shot shown drawn || fail "the presentation drew nothing in 60 s"
note "the loading screen shows"

expected=0
case "$ending" in
  escape)
    xdotool windowfocus "$presentation" 2>/dev/null
    xdotool key Escape ;;
  close_request) "$check" close-window --window "$presentation" || fail "could not ask the presentation to close" ;;
  window_destroyed) xdotool windowclose "$presentation" || fail "could not destroy the presentation window" ;;
  interrupt_signal) kill -INT "$demo_pid"; expected=$((128 + 2)) ;;
  terminate_signal) kill -TERM "$demo_pid"; expected=$((128 + 15)) ;;
  display_connection_killed)
    xdotool windowkill "$presentation" || fail "could not kill the presentation's display connection"
    expected=3 ;;
  *) fail "unknown ending $ending" ;;
esac
wait_for_demo_exit 120
[ "$demo_rc" -eq "$expected" ] || fail "the $ending ending gave exit code $demo_rc, not $expected (124: it did not end)"
note "the process ended with $demo_rc"
mode_is 1280x720+0+0 ||
  fail "after the $ending ending the screen runs $(output_mode) (screen $(screen_size)), not its 1280 x 720"
echo "PASSED: after the $ending ending (exit code $demo_rc) the screen is back at 1280 x 720"
exit 0
