#!/usr/bin/env bash
# End-to-end runs of the Linux production on a virtual X display with Mesa's GL, with a
# PulseAudio daemon on a null sink (whose monitor records what played) or with no audio
# server at all.
#
#   linux_e2e.sh SCENARIO EXE OUT_DIR CHECK_TOOL
#
# The scenarios every target system runs are in tests/e2e/e2e_scenarios.sh, over this
# system's adapter (linux_platform.sh); those only Linux has are below. Screenshots, the
# recording and logs stay in OUT_DIR. Exit status: 0 passed, 1 failed, 77 skipped (a needed
# program is missing). The session (display, audio server, waits, screenshots, cleanup)
# comes from e2e_environment.sh.
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../e2e_environment.sh"
source "$here/linux_platform.sh"
source "$here/../e2e_scenarios.sh"

[ $# -eq 4 ] || fail "usage: $0 SCENARIO EXE OUT_DIR CHECK_TOOL"
scenario=$1 exe=$2 out=$3 check=$4
begin_linux_session

# ---- Linux-only scenarios ----------------------------------------------------------------

# The launcher's window destroyed by another X client (no close request first) ends the
# process as a close does, instead of leaving it running without a window.
scenario_launcher_destroyed() {
  platform_start_display
  platform_launch
  xdotool windowclose "$launcher" || fail "could not destroy the launcher's window"
  wait_for_demo_exit 20
  [ "$demo_rc" -eq 0 ] || fail "destroying the launcher's window ended the process with $demo_rc, not 0"
  echo "PASSED: destroying the launcher's window ended the process with 0"
}

# A display without the run's mode (one of 1920 x 1080): the presentation covers all of it
# and shows the loading screen, drawn at the run's size, scaled to fit with its aspect kept
# and black bars beside it (none when the aspects agree).
scaled_full_screen() {
  local run=$1 steps=$2 rw rh
  rw=${run%x*} rh=${run#*x}
  platform_start_display 1920x1080x24
  platform_launch
  resolution_steps=$steps presentation_geometry=1920x1080 platform_start_run Up 2 0
  sleep 3
  demo_alive || fail "the process ended during loading (see $out/demo.log)"
  save_screenshot screen -window root
  local pw ph x y
  read -r pw ph x y < <(awk -v w="$rw" -v h="$rh" 'BEGIN {
    s = 1920 / w; if (1080 / h < s) s = 1080 / h
    pw = int(w * s + 0.5); ph = int(h * s + 0.5)
    print pw, ph, int((1920 - pw) / 2), int((1080 - ph) / 2) }')
  echo "the ${run} picture should fill ${pw}x${ph} at ($x, $y)"
  local bar colour bx by bw bh bars=0
  for bar in "0,0,$x,1080 left" "$((x + pw)),0,$((1920 - x - pw)),1080 right" \
             "0,0,1920,$y top" "0,$((y + ph)),1920,$((1080 - y - ph)) bottom"; do
    IFS=, read -r bx by bw bh <<<"${bar%% *}"
    [ "$bw" -gt 0 ] && [ "$bh" -gt 0 ] || continue  # no bar on that side
    bars=$((bars + 1))
    colour=$("$check" box-colour --image "$out/screen.rgb" --size 1920x1080 --box "${bar%% *}")
    echo "${bar#* } bar: $colour"
    [ "$(cut -d' ' -f1-4 <<<"$colour")" = "0 0 0 1.0000" ] || fail "the ${bar#* } bar is not black (see $out/screen.png)"
  done
  echo "$bars black bars"
  # The picture between them: the loading screen at the run's size, scaled so.
  "$check" match-loading --image "$out/screen.rgb" --size "$run" --shown-as 1920x1080 --up-to 0.76 \
    --tolerance 0.01 ||
    fail "the scaled picture is not the loading screen at ${run} (see $out/screen.png)"
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during loading gave $demo_rc, not exit code 0"
  echo "PASSED: the ${run} run covered the 1920 x 1080 display, its picture scaled to ${pw}x${ph} with black bars"
}
scenario_scaled_full_screen_1280x720() { scaled_full_screen 1280x720 0; }
scenario_scaled_full_screen_640x480() { scaled_full_screen 640x480 6; }

# The picture in sync with the sound, from Vortex Scene: the screen is read as fast as it
# can be for a few seconds; each new frame's time is compared with the soundtrack time that
# the audio server played when its clock was read (when the frame before it arrived), and
# the median offset is within 40 ms: single shots spread by about 20 ms either way (the
# recorder's own clock, frames a few tens of milliseconds apart), and a clock that counted
# frames handed to the device instead of heard ones ran ahead by the device's buffer, far
# more. The recording's size is read every few milliseconds, which ties its frames to real
# time.
scenario_picture_in_sync_with_sound() {
  platform_start_display
  recorder_latency_msec=5 start_audio_server
  ( while :; do echo "$(date +%s.%N) $(stat -c %s "$out/recording.s16")"; sleep 0.003; done ) \
    >"$out/recording_clock.txt" 2>/dev/null &
  local sampler=$!
  platform_launch
  platform_start_run Down 1 1
  wait_for_sound "$sound_match"
  wait_for_moving_picture
  sleep 1
  "$check" grab-screen --out "$out/sync_" --count 150 >"$out/grabs.txt" || fail "no screenshots"
  sleep 0.5
  press_key Escape
  wait_for_demo_exit 15
  kill "$sampler" 2>/dev/null
  stop_recording
  [ "$demo_rc" -eq 0 ] || fail "Escape gave $demo_rc, not exit code 0"
  echo "$(wc -l <"$out/grabs.txt") pictures reached the screen during the grabs"
  # Up to eight frames from the third picture on (the first is what the screen showed when
  # the grabs began, the second arrived at a moment the grabs saw, which is when the third's
  # clock was read), each with that moment.
  local list="" file before at previous_moment="" moment around best difference count=0
  while read -r file before at _; do
    moment=$(awk -v b="$before" -v a="$at" 'BEGIN { printf "%.4f", (b + a) / 2 }')
    if [ "$count" -ge 2 ] && [ "$count" -le 9 ]; then
      around=$(awk -v s="$sound_started" -v w="$previous_moment" 'BEGIN { printf "%.2f", 28.2 + w - s }')
      best=$("$check" match-frame --image "$file" --size 640x480 "${frame_args[@]}" --fsaa 1 --around "$around" \
        --span 1.2 --step 0.05 --refine yes --tolerance 0.03 </dev/null | sed -n 's/^match-frame: best frame time \([0-9.]*\) s, mean difference \([0-9.]*\).*/\1 \2/p')
      read -r best difference <<<"$best"
      [ -n "$best" ] && awk -v d="$difference" 'BEGIN { exit !(d <= 0.03) }' ||
        fail "$file does not show a frame of the production near $around s"
      list+="${list:+,}$previous_moment:$best"
    fi
    previous_moment=$moment
    count=$((count + 1))
  done <"$out/grabs.txt"
  [ -n "$list" ] || fail "no new frame reached the screen during the grabs"
  # The sound is aligned with the soundtrack where the run started: two seconds from there.
  local start=28.200000762939453
  "$check" soundtrack --from "$start" --seconds 2 --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" sync-offset --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --start "$start" --reference-from "$start" --recording-clock "$out/recording_clock.txt" --shots "$list" \
    --limit 0.04 ||
    fail "the picture is not in sync with the sound"
  echo "PASSED: the frames on screen are those of the sound heard when their clock was read"
}

# ---- Faults from outside -----------------------------------------------------------------

# The presentation's connection to the X server killed by another client while it plays:
# the process says so and ends with its own exit code, without a crash.
scenario_display_connection_killed() {
  start_playing_fractal
  xdotool windowkill "$presentation" || fail "could not kill the presentation's display connection"
  wait_for_demo_exit 20
  echo "the process ended with $demo_rc after its display connection was killed"
  [ "$demo_rc" -eq "$display_lost_exit_code" ] ||
    fail "a lost display connection gave $demo_rc, not exit code $display_lost_exit_code (see $out/demo.log)"
  grep -q "the display connection was lost" "$out/demo.log" ||
    fail "the process did not say that the display connection was lost (see $out/demo.log)"
  check_no_stream_left
  echo "PASSED: a killed display connection ended the process with $demo_rc and its message"
}

run_scenario "$scenario"
