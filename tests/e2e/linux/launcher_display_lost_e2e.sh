#!/usr/bin/env bash
# The display connection lost while the launcher shows (another client kills it): the
# process says "the display connection was lost" and ends with the same exit code as when
# that happens to the presentation (3).
#
#   launcher_display_lost_e2e.sh EXE OUT_DIR CHECK_TOOL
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
begin_session /tmp/ombrevalisse-launcher-display-lost.XXXXXX
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 SDL_AUDIODRIVER=dummy

start_display 1024x768x24
start_demo
wait_for_launcher
xdotool windowkill "$launcher" || fail "could not kill the launcher's display connection"
wait_for_demo_exit 30
[ "$demo_rc" -eq 3 ] || fail "a lost display under the launcher gave exit code $demo_rc, not 3"
grep -q "^ombrevalisse: the display connection was lost$" "$out/demo.log" ||
  fail "the process did not say that the display connection was lost (see $out/demo.log)"
echo "PASSED: the lost display under the launcher was said and ended the process with 3"
exit 0
