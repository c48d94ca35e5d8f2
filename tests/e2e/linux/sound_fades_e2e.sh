#!/usr/bin/env bash
# The Linux production end to end as a listener hears its interruptions: a run of Vortex
# Scene started, paused, resumed, sought on and back and ended by Escape, recorded at a
# PulseAudio null sink. The sound starts, stops and goes on with no click (the sample beside
# each edge of silence is faint, the steps near it within the music's own), it has no silent
# gap while it plays, and the device's slow start is not reported as a stall.
#
# Usage: sound_fades_e2e.sh EXE OUT_DIR CHECK_TOOL
# Exit status: 0 passed, 1 failed, 77 skipped (a needed program is missing).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_environment.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sound_run_helpers.sh"

[ $# -eq 3 ] || fail "usage: $0 EXE OUT_DIR CHECK_TOOL"
exe=$1 out=$2 check=$3
require_programs Xvfb xdotool import convert
[ -x "$exe" ] || fail "$exe does not exist"
demo_command=("$exe")
begin_session /tmp/ombrevalisse-sound-fades-e2e.XXXXXX
unset SDL_AUDIODRIVER
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

start_display 1024x768x24
start_audio_server
start_demo
wait_for_launcher
start_small_run 1
focus_presentation
wait_for_sound correlated
wait_for_recorded_seconds 2
xdotool key space
note "paused"
# The pause is in the recording once a second of silence follows the sound.
wait_for_recorded_seconds 2
xdotool key space
note "resumed"
wait_for_recorded_seconds 2
xdotool key Right
note "sought 5 s on"
wait_for_recorded_seconds 2
xdotool key Left
note "sought 5 s back"
wait_for_recorded_seconds 2
demo_alive || fail "the process ended during the run (see $out/demo.log)"
xdotool key Escape
wait_for_demo_exit 15
[ "$demo_rc" -eq 0 ] || fail "Escape during the run gave $demo_rc, not exit code 0"
stop_recording

grep -q "stopped counting" "$out/demo.log" && fail "the run reported a stalled audio device"
"$check" sound-edges --recording "$out/recording.s16" --limit -40 ||
  fail "the sound clicks at an edge, or has a gap while it plays"
echo "PASSED: the sound started, paused, went on and ended without a click or a gap"
