#!/usr/bin/env bash
# End-to-end runs of the Linux production on a virtual X display with Mesa's GL, with a
# PulseAudio daemon on a null sink (whose monitor records what played) or with no audio
# server at all.
#
#   linux_e2e.sh SCENARIO EXE OUT_DIR CHECK_TOOL
#
# Scenarios: launcher_close, launcher_destroyed, loading_escape, loading_right_button,
# vortex_sound_pause_escape, fractal_to_the_end, fractal_without_audio_server,
# presentation_destroyed_during_loading, presentation_destroyed_during_play,
# display_connection_killed, audio_server_killed_during_play. Screenshots, the recording and
# logs stay in OUT_DIR. Exit status: 0 passed, 1 failed, 77 skipped (a needed program is missing).
# The session (display, audio server, waits, screenshots, cleanup) comes from
# e2e_environment.sh.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_environment.sh"

[ $# -eq 4 ] || fail "usage: $0 SCENARIO EXE OUT_DIR CHECK_TOOL"
scenario=$1 exe=$2 out=$3 check=$4
require_programs Xvfb xdotool import convert
[ -x "$exe" ] || fail "$exe does not exist"
demo_command=("$exe")
begin_session /tmp/ombrevalisse-linux-e2e.XXXXXX
unset SDL_AUDIODRIVER
# GTK without accessibility bus or settings daemon.
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

# The screen is larger than the run's 640 x 480, which the presentation then covers at the
# top-left corner.
start_linux_display() { start_display 1024x768x24; }

# The launcher: the window titled exactly so.
wait_for_launcher() {
  local i id
  for i in $(seq 300); do
    id=$(xdotool search --name '^Ombrevalisse/Quarzel$' 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      launcher=$id
      shot_until_still 30 launcher_shot launcher || fail "the launcher did not finish drawing"
      note "launcher window $launcher"
      return
    fi
    demo_alive || fail "the process ended before its launcher appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "the launcher window did not appear"
}

# The presentation: the process's visible window of the run's size.
wait_for_presentation() {
  local i id geometry
  for i in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      if [ "$geometry" = 640x480 ]; then
        presentation=$id
        note "presentation window $presentation"
        return
      fi
    done
    demo_alive || fail "the process ended before its presentation appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "no 640 x 480 presentation window after Offend!"
}

# Screenshot of the screen's top-left 640 x 480 (or of the launcher with "launcher") as PNG
# and raw RGB.
screenshot() {
  if [ "${2:-}" = launcher ]; then
    save_screenshot "$1" -window root -crop 300x360+200+200 +repage
  else
    save_screenshot "$1" -window root -crop 640x480+0+0 +repage
  fi
}

# The launcher as it shows, for waiting until it has settled after input.
launcher_shot() { screenshot "$1" launcher; }

# The Mute box's square, 16 x 16 pixels at client (14, 42) of the launcher at (200, 200).
mute_square_shot() { save_screenshot "$1" -window root -crop 16x16+214+242 +repage; }
mute_square() {
  xdotool mousemove --window "$launcher" 60 330  # off the box, so it shows no hover shade
  shot_until_still 10 mute_square_shot "$1" || fail "the Mute box did not settle"
}

# ---- The launcher ------------------------------------------------------------------------

# Client positions (the launcher has no frame here): list arrows, the Mute box, the button.
resolution_arrow="265 22" fsaa_arrow="265 72" sfx_arrow="265 102" scene_arrow="265 132"
scene_field="160 132"
mute_box="22 50" offend_button="230 270"

# A click, then the launcher's redraw.
settle_launcher() { shot_until_still 10 launcher_shot settled || fail "the launcher did not settle after input"; }
click() { xdotool mousemove --window "$launcher" $1 click 1; settle_launcher; }

# Opens a list and moves its selection with the arrow keys, then takes it with Return.
choose() {
  local arrow=$1 key=$2 count=$3 i
  click "$arrow"
  for i in $(seq "$count"); do xdotool key "$key"; done
  xdotool key Return
  settle_launcher
}

check_launcher() {
  local geometry x y w h
  geometry=$(xdotool getwindowgeometry --shell "$launcher")
  x=$(sed -n 's/^X=//p' <<<"$geometry") y=$(sed -n 's/^Y=//p' <<<"$geometry")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry") h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  echo "launcher ${w}x${h} at ($x, $y)"
  [ "$x" -eq 200 ] && [ "$y" -eq 200 ] || fail "the launcher is not at (200, 200) but at ($x, $y)"
  [ "$w" -eq 300 ] && [ "$h" -eq 360 ] || fail "the launcher is not 300 x 360 but ${w}x${h}"
  screenshot launcher launcher
  # Mute: each click toggles the mark that the logic sets (the box's square only, since the
  # focus moves too).
  mute_square unmarked
  click "$mute_box"
  mute_square marked
  click "$mute_box"
  mute_square unmarked_again
  same_picture unmarked marked && fail "a click on Mute does not set its mark"
  same_picture unmarked unmarked_again || fail "a second click on Mute does not clear its mark"
  echo "Mute: one click marks the box, a second click clears it"
}

# 640*480, "1x (None)", the sound block option and the scene, then "Offend!".
start_small_run() {
  local block_key=$1 block_steps=$2 scene_steps=$3
  choose "$resolution_arrow" Down 6
  choose "$fsaa_arrow" Up 5
  [ "$block_steps" -gt 0 ] && choose "$sfx_arrow" "$block_key" "$block_steps"
  [ "$scene_steps" -gt 0 ] && choose "$scene_arrow" Down "$scene_steps"
  # Typing into the Scene list's field leaves no item selected: the scene stays as chosen.
  [ "${type_into_scene:-}" = yes ] && { click "$scene_field"; xdotool type "Fr"; settle_launcher; }
  screenshot launcher_chosen launcher
  click "$offend_button"
  note "pressed Offend!"
  wait_for_presentation
  xdotool search --name '^Ombrevalisse/Quarzel$' >/dev/null 2>&1 && fail "the launcher is still open after Offend!"
  # Keys go to the focused window, as they do from a viewer's keyboard.
  xdotool mousemove --window "$presentation" 320 240
  xdotool windowfocus "$presentation" 2>/dev/null
}

key() { xdotool key "$1"; }

# The presentation's picture.
frame_shot() { screenshot "$1"; }
shows_loading() {
  "$check" match-loading --image "$out/$1.rgb" --size 640x480 --up-to 0.76 --tolerance 0.01 >/dev/null 2>&1
}
shot_shows_loading() { shows_loading loading; }
shot_shows_scene() { demo_alive && ! shows_loading scene; }

# Waits for the first frame of the production after the loading screen.
wait_for_scene_frame() {
  shot_until 120 frame_shot scene shot_shows_scene || fail "no frame of the production followed the loading screen"
  note "the first frame is on the screen"
}

# ---- Scenarios ---------------------------------------------------------------------------

launcher_close() {
  start_linux_display
  start_demo
  wait_for_launcher
  check_launcher
  "$check" close-window --window "$launcher" || fail "could not ask the launcher to close"
  wait_for_demo_exit 20
  [ "$demo_rc" -eq 0 ] || fail "closing the launcher ended the process with $demo_rc, not 0"
  echo "PASSED: the launcher showed at its place, Mute toggled, closing it ended the process with 0"
}

# The launcher's window destroyed by another X client (no close request first) ends the
# process as a close does, instead of leaving it running without a window.
launcher_destroyed() {
  start_linux_display
  start_demo
  wait_for_launcher
  xdotool windowclose "$launcher" || fail "could not destroy the launcher's window"
  wait_for_demo_exit 20
  [ "$demo_rc" -eq 0 ] || fail "destroying the launcher's window ended the process with $demo_rc, not 0"
  echo "PASSED: destroying the launcher's window ended the process with 0"
}

# A run of 128 x 128 sound blocks (many short loading steps), checked on its loading screen.
start_and_see_loading() {
  start_linux_display
  start_demo
  wait_for_launcher
  start_small_run Up 2 0
  shot_until 120 frame_shot loading shot_shows_loading ||
    fail "the screen does not show the loading screen (see $out/loading.png)"
  demo_alive || fail "the process ended during loading (see $out/demo.log)"
}

loading_escape() {
  start_and_see_loading
  local pressed
  pressed=$(now)
  key Escape
  wait_for_demo_exit 15
  echo "the process ended $(seconds_between "$pressed" "$(now)") s after Escape"
  [ "$demo_rc" -eq 0 ] || fail "Escape during loading gave $demo_rc, not exit code 0"
  echo "PASSED: the loading screen showed and Escape ended the process with 0"
}

loading_right_button() {
  start_and_see_loading
  # The left button and Space do nothing yet: loading goes on past them (the loading screen
  # moves on twice, so the events have been read).
  screenshot after_input_0 >/dev/null
  xdotool click 1
  key space
  shot_until_changed_from 120 frame_shot after_input_1 after_input_0 || fail "the loading screen stopped moving"
  shot_until_changed_from 120 frame_shot after_input_2 after_input_1 || fail "the loading screen stopped moving"
  demo_alive || fail "a left click or Space ended the process during loading"
  xdotool click 3
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "the right button during loading gave $demo_rc, not exit code 0"
  echo "PASSED: left click and Space did nothing, the right button ended the process with 0"
}

# From Vortex Scene with sound: the frame follows the clock, Space holds picture and sound
# and Space again resumes them, Escape ends with 0; the recording is the soundtrack from
# 28.2 s with the pause in it.
vortex_sound_pause_escape() {
  start_linux_display
  start_audio_server
  start_demo
  wait_for_launcher
  type_into_scene=yes start_small_run Down 1 1
  wait_for_sound correlated
  wait_for_scene_frame
  screenshot frame
  # How much had played when the frame was taken, from the recording itself (the moment the
  # sound is noticed comes later, by the polls): the bytes recorded by then.
  local recorded_at_shot
  recorded_at_shot=$(stat -c %s "$out/recording.s16")
  key space
  local paused_at resumed_at
  paused_at=$(now)
  note "paused"
  # A frame drawn before the key was taken may still be on its way: wait until the picture
  # stands, then watch it stand for a while.
  shot_until_still 30 frame_shot still_1 || fail "the picture did not stand still after Space"
  sleep 1.5
  screenshot still_2
  key space
  resumed_at=$(now)
  note "resumed"
  shot_until_changed_from 30 frame_shot moving still_2 || fail "the picture did not move on after the pause"
  demo_alive || fail "the process ended during the run (see $out/demo.log)"
  key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during the run gave $demo_rc, not exit code 0"
  stop_recording
  same_picture still_1 still_2 || fail "the picture moved while paused"
  same_picture still_2 moving && fail "the picture did not move on after the pause"
  local pause_length around
  pause_length=$(seconds_between "$paused_at" "$resumed_at")
  local first_sound_frame
  first_sound_frame=$("$check" onset --recording "$out/recording.s16" --match correlated |
    awk '/first sound at frame/ { print $NF }')
  around=$(awk -v r="$recorded_at_shot" -v f="$first_sound_frame" 'BEGIN { printf "%.2f", 28.2 + r / 4 / 44100 - f / 44100 }')
  "$check" soundtrack --from 28.200000762939453 --seconds 20 --out "$work/reference.s16" ||
    fail "no reference soundtrack"
  "$check" compare-sound --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --match correlated --pause "$pause_length" ||
    fail "the recording is not the soundtrack from 28.2 s with a pause of $pause_length s"
  "$check" match-frame --image "$out/frame.rgb" --size 640x480 --fsaa 1 --around "$around" --span 1.5 \
    --step 0.05 --tolerance 0.03 ||
    fail "the screen does not show the production's frame near $around s (see $out/frame.png)"
  echo "PASSED: Vortex Scene played its soundtrack and frames, paused and resumed, Escape ended with 0"
}

# From Fractal with sound: the process ends by itself some 30 s after the sound started.
fractal_to_the_end() {
  start_linux_display
  start_audio_server
  start_demo
  wait_for_launcher
  start_small_run Down 1 2
  wait_for_sound correlated
  wait_for_demo_exit 60
  local ended played
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run from Fractal ended with $demo_rc, not 0 (124: it did not end)"
  played=$(seconds_between "$sound_started" "$ended")
  echo "the run ended by itself with 0 after $played s of sound"
  awk -v p="$played" 'BEGIN { exit !(p >= 28 && p <= 34) }' || fail "the Fractal part played $played s, not some 30 s"
  stop_recording
  "$check" soundtrack --from 70 --seconds 8 --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" compare-sound --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --match correlated || fail "the recording is not the soundtrack from 70 s"
  echo "PASSED: the Fractal part played its soundtrack from 70 s and the process ended by itself with 0"
}

# No audio server: no device opens and the fallback clock carries the run to its end,
# standing still while paused. The notice that the production plays silently comes from the
# last loading step, so its time marks the start of playback.
fractal_without_audio_server() {
  start_linux_display
  start_demo
  wait_for_launcher
  start_small_run Down 1 2
  local i started=""
  for i in $(seq 1200); do
    if grep -q "plays silently" "$out/demo.log"; then
      started=$(now)
      break
    fi
    demo_alive || fail "the process ended before loading did (see $out/demo.log)"
    sleep 0.5
  done
  [ -n "$started" ] || fail "the run did not report within 10 minutes that it plays silently"
  note "loading done, no audio device"
  wait_for_scene_frame
  key space
  local paused_at resumed_at
  paused_at=$(now)
  shot_until_still 30 frame_shot still_1 || fail "the picture did not stand still after Space"
  sleep 1.5  # watched standing still
  screenshot still_2
  key space
  resumed_at=$(now)
  same_picture still_1 still_2 || fail "the picture moved while paused"
  wait_for_demo_exit 90
  local ended ran pause_length
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without an audio server ended with $demo_rc, not 0 (124: it did not end)"
  ran=$(seconds_between "$started" "$ended")
  pause_length=$(seconds_between "$paused_at" "$resumed_at")
  echo "the run without an audio server ended by itself with 0, $ran s after loading, paused $pause_length s"
  awk -v r="$ran" -v p="$pause_length" 'BEGIN { exit !(r >= 29 + p && r <= 33 + p) }' ||
    fail "it ended $ran s after loading, not some 30 s plus the pause of $pause_length s"
  echo "PASSED: without an audio server the fallback clock ran the Fractal part to its end, holding while paused"
}

# ---- Faults from outside -----------------------------------------------------------------

# Exit code of a run whose display connection was lost (host/presentation.h).
display_lost_exit_code=3

# The presentation window destroyed by another X client while the loading screen shows: the
# process ends at the next loading step with 0, as on a close.
presentation_destroyed_during_loading() {
  start_and_see_loading
  local destroyed
  destroyed=$(now)
  xdotool windowclose "$presentation" || fail "could not destroy the presentation window"
  wait_for_demo_exit 30
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after its window was destroyed"
  [ "$demo_rc" -eq 0 ] || fail "destroying the window during loading gave $demo_rc, not exit code 0 (124: it did not end)"
  echo "PASSED: the presentation window destroyed during loading ended the process with 0"
}

# A run from Fractal with sound, playing: its one stream is at the audio server.
start_playing_fractal() {
  start_linux_display
  start_audio_server
  start_demo
  wait_for_launcher
  start_small_run Down 1 2
  wait_for_sound correlated
  wait_for_audio_streams 1 10 || fail "the audio server holds $streams_left streams while the run plays, not 1"
}

# After the process ended: no stream of it stays at the audio server.
check_no_stream_left() {
  wait_for_audio_streams 0 10 || fail "$streams_left audio streams stayed at the server after the process ended"
  echo "no audio stream left at the server"
}

# The same while the production plays: it ends at once with 0 and nothing goes on playing.
presentation_destroyed_during_play() {
  start_playing_fractal
  local destroyed
  destroyed=$(now)
  xdotool windowclose "$presentation" || fail "could not destroy the presentation window"
  wait_for_demo_exit 20
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after its window was destroyed"
  [ "$demo_rc" -eq 0 ] || fail "destroying the window during play gave $demo_rc, not exit code 0 (124: it did not end)"
  check_no_stream_left
  echo "PASSED: the presentation window destroyed during play ended the process with 0, nothing left playing"
}

# The presentation's connection to the X server killed by another client while it plays:
# the process says so and ends with its own exit code, without a crash.
display_connection_killed() {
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

# The audio server killed while the production plays: the picture goes on and the run ends
# by itself at the end time with 0. What played before the kill is what the recording holds
# from the first sound on (the moment the sound is noticed comes later, by the polls).
audio_server_killed_during_play() {
  start_playing_fractal
  kill_audio_server
  local killed before
  killed=$(now)
  before=$(seconds_recorded_since_first_sound correlated) || fail "no sound in the recording before the kill"
  screenshot after_kill
  wait_for_picture_change 10 after_kill screenshot || fail "the picture stood still after the audio server was killed"
  echo "the picture went on after the audio server was killed"
  wait_for_demo_exit 60
  local ended played
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without its audio server ended with $demo_rc, not 0 (124: it did not end)"
  played=$(awk -v b="$before" -v k="$killed" -v e="$ended" 'BEGIN { printf "%.2f", b + e - k }')
  echo "the run ended by itself with 0: $before s played before the kill, $played s in all"
  awk -v p="$played" 'BEGIN { exit !(p >= 27 && p <= 33) }' || fail "the Fractal part ran $played s, not some 30 s"
  echo "PASSED: with its audio server killed the run went on to its end time and ended with 0"
}

case "$scenario" in
  launcher_close | launcher_destroyed | loading_escape | loading_right_button | vortex_sound_pause_escape | \
    fractal_to_the_end | fractal_without_audio_server | presentation_destroyed_during_loading | \
    presentation_destroyed_during_play | display_connection_killed | audio_server_killed_during_play)
    "$scenario" ;;
  *) fail "unknown scenario $scenario" ;;
esac
exit 0
