#!/usr/bin/env bash
# The Linux production end to end when its sound server goes away during play and a new one
# comes up: the picture goes on by the system clock meanwhile, the production says in one
# line that the sound is lost and in one that it is back, the new server receives a stream
# within a few seconds, and what it plays is the soundtrack from the picture's time.
#
# Usage: sound_server_restart_e2e.sh EXE OUT_DIR CHECK_TOOL
# Exit status: 0 passed, 1 failed, 77 skipped (a needed program is missing).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_environment.sh"

[ $# -eq 3 ] || fail "usage: $0 EXE OUT_DIR CHECK_TOOL"
exe=$1 out=$2 check=$3
require_programs Xvfb xdotool import convert pactl
[ -x "$exe" ] || fail "$exe does not exist"
demo_command=("$exe")
begin_session /tmp/ombrevalisse-sound-restart-e2e.XXXXXX
unset SDL_AUDIODRIVER
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

source "$(dirname "${BASH_SOURCE[0]}")/sound_run_helpers.sh"

# ---- The run -----------------------------------------------------------------------------

start_display 1024x768x24
start_audio_server
start_demo
wait_for_launcher
start_small_run 2
wait_for_sound correlated
wait_for_recorded_seconds 3  # the Fractal part plays a while with its first server
kill_audio_server
killed=$(now)
# The production notices the loss before a new server comes up, as after a crash.
wait_until 20 grep -q "The sound is lost" "$out/demo.log" || fail "the production did not say that the sound is lost"
note "the production says the sound is lost"

# The second server, recording into a file of its own from its start on.
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=out" \
  --load=module-native-protocol-unix >"$out/pulseaudio-2.log" 2>&1 ||
  fail "the second pulseaudio did not start (see $out/pulseaudio-2.log)"
wait_until 5 test -s "$XDG_RUNTIME_DIR/pulse/pid" || fail "the second pulseaudio wrote no pid file"
pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
parec -d out.monitor --format=s16le --rate=44100 --channels=2 >"$out/recording-2.s16" 2>"$out/parec-2.log" &
recorder_pid=$!
restarted=$(now)
note "second audio server $pulse_pid after $(seconds_between "$killed" "$restarted") s"

wait_for_audio_streams 1 15 || fail "the new audio server holds $streams_left streams 15 s after its start, not 1"
back=$(now)
echo "the new server received a stream $(seconds_between "$restarted" "$back") s after its start"

wait_for_demo_exit 60
[ "$demo_rc" -eq 0 ] || fail "the run ended with $demo_rc, not 0 (124: it did not end)"
stop_recording

lost_lines=$(grep -c "The sound is lost" "$out/demo.log")
back_lines=$(grep -c "The sound is back" "$out/demo.log")
[ "$lost_lines" -eq 1 ] || fail "the production said $lost_lines times that the sound is lost, not once"
[ "$back_lines" -eq 1 ] || fail "the production said $back_lines times that the sound is back, not once"
grep -q "stopped counting" "$out/demo.log" && fail "a lost sound was also reported as a device that stopped counting"
back_at=$(sed -n 's/^The sound is back, from \([0-9.]*\) s.*/\1/p' "$out/demo.log")
[ -n "$back_at" ] || fail "the line that the sound is back gives no time"
echo "the sound is back from $back_at s of the picture"

# What the new server recorded: silence until the stream began, then the soundtrack from the
# picture's time on.
"$check" soundtrack --from "$back_at" --seconds 6 --out "$work/reference.s16" || fail "no reference soundtrack"
"$check" compare-sound --recording "$out/recording-2.s16" --reference "$work/reference.s16" --match correlated ||
  fail "the new server's recording is not the soundtrack from $back_at s"
echo "PASSED: the sound came back at the new server, from the picture's time"
