#!/usr/bin/env bash
# The display mode given back under Wine, which (unlike Windows) keeps a full-screen mode
# after the process that set it has ended: on Xorg's dummy screen at 1280 x 720, a 640 x 480
# run switches the screen to that mode, and the ending gives the screen its 1280 x 720 back.
#
#   wine_display_mode_e2e.sh ENDING EXE OUT_DIR CHECK_TOOL
#
# Endings: escape, right_button, close_request. Exit status: 0 passed, 1 failed, 77 skipped
# (Xorg, its dummy driver, Wine or a needed program is missing).
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../e2e_environment.sh"
source "$here/../dummy_xorg.sh"

[ $# -eq 4 ] || fail "usage: $0 ENDING EXE OUT_DIR CHECK_TOOL"
ending=$1 exe=$2 out=$3 check=$4
require_programs xdotool wine wineboot wineserver import convert
require_dummy_xorg
if [ ! -s "$exe" ]; then
  command -v x86_64-w64-mingw32-g++ >/dev/null || skip "no cross compiler, so no $exe to run"
  fail "$exe does not exist (the windows_cross_build test builds it)"
fi
demo_command=(wine "$exe")
begin_session /tmp/ombrevalisse-wine-display-mode.XXXXXX
stop_session_extras() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
}

start_dummy_xorg
mode_is 1280x720+0+0 || fail "the dummy screen does not start at 1280 x 720: $(output_mode), screen $(screen_size)"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 180 wineboot -i >"$out/wineboot.log" 2>&1 || fail "wineboot could not create a prefix (see $out/wineboot.log)"
note "wine prefix ready"

# The window whose title matches; sets `found`.
find_window() {
  found=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$found" ]
}
launcher_shot() { save_screenshot "$1" -window "$launcher"; }
settle_launcher() { shot_until_still 10 launcher_shot settled || fail "the launcher did not settle after input"; }
click() { xdotool mousemove --window "$launcher" $1 click 1; settle_launcher; }
# A drop-down list's option picked with the arrow keys (client positions of the fields).
choose() {
  local i
  click "$1"
  for i in $(seq "$3"); do xdotool key "$2"; done
  settle_launcher
}

start_demo
# The launcher, or the process's end: a run that ended says so at once.
launcher_or_end() { find_window '^Ombrevalisse/Quarzel$' || ! demo_alive; }
wait_until 120 launcher_or_end
if [ -z "$found" ]; then
  demo_alive || { wait "$demo_pid"; fail "the production ended with code $? before its launcher appeared"; }
  fail "the launcher window did not appear in 120 s; the screen's windows: $(xdotool search --name . getwindowname %@ 2>&1 | head -5 | tr '\n' ';')"
fi
launcher=$found
shot_until_still 30 launcher_shot launcher || fail "the launcher did not finish drawing"
choose "150 20" Down 6  # 640*480
choose "150 70" Up 5    # 1x (None)
# No settling after "Offend!": the loading screen that comes in the launcher's place moves.
xdotool mousemove --window "$launcher" 230 270 click 1
note "pressed Offend!"
wait_until 120 find_window 'Quarzel :: GO - MAKE A DEMO' || fail "no presentation window after Offend! (see $out/demo.log)"
presentation=$found
wait_until 60 mode_is 640x480+0+0 ||
  fail "the 640 x 480 run did not switch the screen to that mode: $(output_mode), screen $(screen_size)"
note "the screen runs 640 x 480"

case "$ending" in
  # Without a window manager a click (which the production ignores) gives the window the
  # keyboard, as a viewer's would.
  escape) xdotool mousemove --window "$presentation" 100 100 click 1 key Escape ;;
  right_button) xdotool mousemove --window "$presentation" 100 100 click 3 ;;
  close_request) "$check" close-window --window "$presentation" || fail "could not ask the presentation to close" ;;
  *) fail "unknown ending $ending" ;;
esac
wait_for_demo_exit 60
[ "$demo_rc" -eq 0 ] || fail "the $ending ending gave exit code $demo_rc, not 0 (124: it did not end)"
note "the process ended with 0"
# The mode the production gives back at its end may reach the X server after the process
# has gone (Wine passes display changes on through its own processes): on a busy machine the
# screen still ran 640 x 480 right after the exit.
wait_until 10 mode_is 1280x720+0+0 ||
  fail "10 s after the $ending ending the screen runs $(output_mode) (screen $(screen_size)), not its 1280 x 720"
echo "PASSED: after the $ending ending under Wine the screen is back at 1280 x 720"
exit 0
