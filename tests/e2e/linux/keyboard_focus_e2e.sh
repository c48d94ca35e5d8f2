#!/usr/bin/env bash
# Keys without a window manager: on a bare Xvfb nothing hands the presentation the keyboard
# focus, so the presentation takes it itself when it shows. After "Offend!" Escape, typed
# with no focus given by anyone, ends the run with exit code 0.
#
#   keyboard_focus_e2e.sh EXE OUT_DIR CHECK_TOOL
#
# Exit status: 0 passed, 1 failed, 77 skipped (a needed program is missing).
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../e2e_environment.sh"
source "$here/launcher_steps.sh"

[ $# -eq 3 ] || fail "usage: $0 EXE OUT_DIR CHECK_TOOL"
exe=$1 out=$2 check=$3
require_programs Xvfb xdotool import convert
[ -x "$exe" ] || fail "$exe does not exist"
demo_command=("$exe")
begin_session /tmp/ombrevalisse-keyboard-focus.XXXXXX
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 SDL_AUDIODRIVER=dummy

start_display 1024x768x24
start_demo
wait_for_launcher
offend_small_run
wait_for_presentation 1024x768
# The presentation is up; let its first loading pictures show, then type Escape into
# whatever window has the focus (XTEST, as a keyboard would).
wait_until 30 sh -c "xdotool getwindowfocus >/dev/null 2>&1" || fail "xdotool cannot read the focus"
focused=$(xdotool getwindowfocus 2>/dev/null)
note "the focus is on window $focused (the presentation is $presentation)"
xdotool key Escape
wait_for_demo_exit 120
[ "$demo_rc" -eq 0 ] ||
  fail "Escape without a window manager gave $demo_rc, not exit code 0 (124: the key did not reach the presentation)"
echo "PASSED: the presentation took the keyboard focus by itself and Escape ended the run"
exit 0
