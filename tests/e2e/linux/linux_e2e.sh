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
# display_connection_killed, audio_server_killed_during_play, scaled_full_screen_1280x720,
# scaled_full_screen_640x480, seek_in_play_and_pause, picture_in_sync_with_sound.
# Screenshots, the recording and logs stay in OUT_DIR. Exit status: 0 passed, 1 failed, 77 skipped (a needed program is missing).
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

# The screen is larger than the run's 640 x 480 and has no such mode: the presentation
# covers the whole screen with the picture scaled to 1024 x 768.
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

# The presentation: the process's visible window covering the screen.
wait_for_presentation() {
  local i id geometry
  for i in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      if [ "$geometry" = "${presentation_geometry:-1024x768}" ]; then
        presentation=$id
        note "presentation window $presentation"
        return
      fi
    done
    demo_alive || fail "the process ended before its presentation appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "no ${presentation_geometry:-1024x768} presentation window after Offend!"
}

# Screenshot of the whole screen (or of the launcher with "launcher") as PNG and raw RGB.
# The checks draw the run's 640 x 480 picture and scale it onto the screen as the
# presentation does (--shown-as).
screenshot() {
  if [ "${2:-}" = launcher ]; then
    save_screenshot "$1" -window root -crop 300x360+200+200 +repage
  else
    save_screenshot "$1" -window root
  fi
}
shown_as=(--shown-as 1024x768)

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

# 640*480 (or the resolution `resolution_steps` down from 1280*720), "1x (None)", the sound
# block option and the scene, then "Offend!".
start_small_run() {
  local block_key=$1 block_steps=$2 scene_steps=$3
  [ "${resolution_steps:-6}" -gt 0 ] && choose "$resolution_arrow" Down "${resolution_steps:-6}"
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
  "$check" match-loading --image "$out/$1.rgb" --size 640x480 "${shown_as[@]}" --up-to 0.76 --tolerance 0.01 >/dev/null 2>&1
}
shot_shows_loading() { shows_loading loading; }
shot_shows_scene() { demo_alive && ! shows_loading scene; }

# Waits for the first frame of the production after the loading screen.
wait_for_scene_frame() {
  shot_until 120 frame_shot scene shot_shows_scene || fail "no frame of the production followed the loading screen"
  note "the first frame is on the screen"
}

# Waits until the screen changes between two screenshots: the production's frames, no longer
# the finished loading screen (whose first scene frame may take a while on a busy machine).
wait_for_moving_picture() {
  local i
  screenshot moving_a
  for i in $(seq 600); do
    sleep 0.2
    screenshot moving_b
    same_picture moving_a moving_b || { note "the picture moves"; return; }
    demo_alive || fail "the process ended before its picture moved (see $out/demo.log)"
  done
  fail "the picture did not move within two minutes of the sound"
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
  # The sound check compares seconds of the soundtrack after the pause.
  wait_for_recorded_seconds 3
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
  "$check" soundtrack --from 28.200000762939453 --seconds "$(reference_seconds correlated 20)" --out "$work/reference.s16" ||
    fail "no reference soundtrack"
  "$check" compare-sound --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --match correlated --pause "$pause_length" ||
    fail "the recording is not the soundtrack from 28.2 s with a pause of $pause_length s"
  "$check" match-frame --image "$out/frame.rgb" --size 640x480 "${shown_as[@]}" --fsaa 1 --around "$around" --span 1.5 \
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

# A display without the run's mode (one of 1920 x 1080): the presentation covers all of it
# and shows the loading screen, drawn at the run's size, scaled to fit with its aspect kept
# and black bars beside it (none when the aspects agree).
scaled_full_screen() {
  local run=$1 steps=$2 rw rh
  rw=${run%x*} rh=${run#*x}
  start_display 1920x1080x24
  start_demo
  wait_for_launcher
  resolution_steps=$steps presentation_geometry=1920x1080 start_small_run Up 2 0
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
  key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during loading gave $demo_rc, not exit code 0"
  echo "PASSED: the ${run} run covered the 1920 x 1080 display, its picture scaled to ${pw}x${ph} with black bars"
}
scaled_full_screen_1280x720() { scaled_full_screen 1280x720 0; }
scaled_full_screen_640x480() { scaled_full_screen 640x480 6; }

# Waits until the screen stands still (two screenshots a second apart alike) and keeps it
# as NAME: the pause has reached the picture, however long a frame takes here.
wait_for_still() {
  local name=$1 i
  screenshot "${name}_a"
  for i in $(seq 120); do
    sleep 1
    screenshot "$name"
    same_picture "${name}_a" "$name" && { note "the picture stands still ($name)"; return; }
    cp "$out/$name.rgb" "$out/${name}_a.rgb"
    demo_alive || fail "the process ended while paused (see $out/demo.log)"
  done
  fail "the picture did not stand still within two minutes of the pause"
}

# Sets frame_time to the frame time a still screenshot shows, searched within SPAN of
# AROUND; fails unless some frame of the production reproduces it.
frame_time_of() {
  local name=$1 around=$2 span=$3 result
  result=$("$check" match-frame --image "$out/$name.rgb" --size 640x480 "${shown_as[@]}" --fsaa 1 \
    --around "$around" --span "$span" --step 0.05 --refine yes --tolerance 0.03 </dev/null)
  local status=$?
  echo "$result"
  [ $status -eq 0 ] || fail "$name does not show a frame of the production near $around s (see $out/$name.png)"
  frame_time=$(sed -n 's/^match-frame: best frame time \([0-9.]*\) s.*/\1/p' <<<"$result")
}

# Seeking from Vortex Scene with sound: Right 5 s on while playing, then a pause; Left 5 s
# back while paused: the still picture is exactly 5 s earlier; Home while playing, then a
# pause: the picture is that of the first seconds. The recording goes on from each new
# position, with the pause in it.
seek_in_play_and_pause() {
  start_linux_display
  start_audio_server
  start_demo
  wait_for_launcher
  start_small_run Down 1 1
  wait_for_sound correlated
  wait_for_moving_picture
  local paused_at right_time left_time home_time expected frame_time
  sleep 2
  key Right; note "Right"
  sleep 2
  key space; paused_at=$(now); note "paused"
  wait_for_still after_right
  expected=$(awk -v s="$sound_started" -v p="$paused_at" 'BEGIN { printf "%.2f", 28.2 + p - s + 5 }')
  frame_time_of after_right "$expected" 3
  right_time=$frame_time
  echo "after Right, paused at $right_time s (about $expected s from the wall clock)"
  key Left; note "Left while paused"
  local i
  for i in $(seq 120); do
    sleep 1
    screenshot after_left_probe
    same_picture after_right after_left_probe || break
  done
  wait_for_still after_left
  frame_time_of after_left "$(awk -v t="$right_time" 'BEGIN { print t - 5 }')" 0.03
  left_time=$frame_time
  echo "after Left while paused: $left_time s"
  key space; note "resumed"
  sleep 2
  key Home; note "Home"
  sleep 2
  key space; note "paused"
  wait_for_still after_home
  frame_time_of after_home 2.5 2.5
  home_time=$frame_time
  echo "after Home, paused at $home_time s"
  demo_alive || fail "the process ended during the run (see $out/demo.log)"
  key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape gave $demo_rc, not exit code 0"
  stop_recording
  awk -v t="$home_time" 'BEGIN { exit !(t < 5) }' || fail "after Home the picture is at $home_time s, not near the start"
  "$check" soundtrack --from 0 --seconds 60 --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" compare-seeks --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --start 28.200000762939453 --events +5,pause,-5,home ||
    fail "the recording is not the soundtrack going on from each new position (see above)"
  echo "PASSED: Right, Left while paused and Home moved picture and sound; Escape ended with 0"
}

# The picture in sync with the sound, from Vortex Scene: the screen is read as fast as it
# can be for a few seconds; each new frame's time is compared with the soundtrack time that
# the audio server played when its clock was read (when the frame before it arrived), and
# the median offset is within 40 ms: single shots spread by about 20 ms either way (the
# recorder's own clock, frames a few tens of milliseconds apart), and a clock that counted
# frames handed to the device instead of heard ones ran ahead by the device's buffer, far
# more. The recording's size is read every few milliseconds, which ties its frames to real
# time.
picture_in_sync_with_sound() {
  start_linux_display
  recorder_latency_msec=5 start_audio_server
  ( while :; do echo "$(date +%s.%N) $(stat -c %s "$out/recording.s16")"; sleep 0.003; done ) \
    >"$out/recording_clock.txt" 2>/dev/null &
  local sampler=$!
  start_demo
  wait_for_launcher
  start_small_run Down 1 1
  wait_for_sound correlated
  wait_for_moving_picture
  sleep 1
  "$check" grab-screen --out "$out/sync_" --count 150 >"$out/grabs.txt" || fail "no screenshots"
  sleep 0.5
  key Escape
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
      best=$("$check" match-frame --image "$file" --size 640x480 "${shown_as[@]}" --fsaa 1 --around "$around" \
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
  "$check" soundtrack --from 0 --seconds 45 --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" sync-offset --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --start 28.200000762939453 --recording-clock "$out/recording_clock.txt" --shots "$list" --limit 0.04 ||
    fail "the picture is not in sync with the sound"
  echo "PASSED: the frames on screen are those of the sound heard when their clock was read"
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
    fractal_to_the_end | fractal_without_audio_server | scaled_full_screen_1280x720 | scaled_full_screen_640x480 | \
    seek_in_play_and_pause | picture_in_sync_with_sound | presentation_destroyed_during_loading | \
    presentation_destroyed_during_play | display_connection_killed | audio_server_killed_during_play)
    "$scenario" ;;
  *) fail "unknown scenario $scenario" ;;
esac
exit 0
