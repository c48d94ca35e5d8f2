# The scenarios that every target system runs, written once over a small platform adapter.
# Sourced by each target system's script after e2e_environment.sh, which defines:
#
#   platform_start_display        a virtual X display for the run (and what the system needs
#                                 on it, such as a Wine prefix)
#   platform_launch               starts the production and waits for its launcher; sets
#                                 `launcher`
#   platform_check_launcher       the launcher's place, size, controls and Mute box
#   platform_close_launcher       asks the launcher to close as a viewer would
#   platform_start_run KEY N S    a 640 x 480 run without FSAA, the sound block list moved N
#                                 times with KEY and the scene list S times down, then
#                                 "Offend!"; waits for the presentation (sets `presentation`)
#   platform_press_key KEY        a key press that reaches the presentation
#   platform_click BUTTON         a mouse button pressed over the presentation
#   platform_frame_shot NAME      screenshot NAME of the presentation's picture (PNG and RGB)
#   platform_destroy_presentation the presentation window destroyed from outside
#   platform_presentation_exists  whether a presentation window is on the display
#   platform_wait_for_silent_start  waits, in a run without an audio server, for the moment
#                                 playback starts; sets `started` (a system that cannot tell
#                                 replaces scenario_fractal_without_audio_server)
#
# and the variables: `sound_match` (how `e2e_check` matches its recordings: exact or
# correlated), `frame_args` and `loading_args` (how the screen shows the run's 640 x 480
# picture to match-frame and match-loading), `paused_frame_tolerance` (the mean difference
# match-frame allows the paused frame), `fractal_played_range`,
# `killed_server_played_range` and `silent_played_range` ("LOW HIGH" seconds that the Fractal
# part may take in those runs), `seek_sound_decides` (yes: the recording's measure of the
# seeks decides the seek run).
#
# The Fractal part is 30 s of the production's clock, and those ranges measure it by the
# test's wall clock, between the moments it noticed the start, the keys it sent and the
# exit. Beside a busy loop per core and a whole suite, the measure came to 35 s more than
# once (40.25 s once) while the production was right: the recording of one such run held the
# part's 30.1 s of sound and a 5.1 s pause and nothing else, and an instrumented run there
# read clock 70.003 at its start and 100.135 at its end, 30.13 s apart less its pause. So the
# lower bounds stay tight (below them the pause did not hold the clock) and the upper ones
# are wide, still short of a run from another scene (from the Vortex: 72 s).
#
# Each scenario is a function `scenario_NAME`; the script runs the one it is asked for.
#
# Planted faults, to show that the checks catch them: E2E_PLANTED_FAULT set by whoever runs a
# scenario (never by the suite) makes this harness see a faulty production:
#   frozen-picture  every screenshot from the first one after the sound started shows that
#                   same picture;
#   missing-pause   Space never reaches the production;
#   seek-nowhere    Right, Left and Home never reach the production.

planted_fault=${E2E_PLANTED_FAULT:-}
[ -n "$planted_fault" ] && note "planted fault: $planted_fault"
frozen_shot=""

# A key press to the presentation (the planted faults drop some).
press_key() {
  case "$planted_fault:$1" in
    missing-pause:space | seek-nowhere:Right | seek-nowhere:Left | seek-nowhere:Home)
      note "planted fault: $1 dropped"
      return ;;
  esac
  platform_press_key "$1"
}

# Screenshot NAME of the presentation's picture (a frozen picture when that fault is planted).
frame_shot() {
  if [ "$planted_fault" = frozen-picture ] && [ -n "$frozen_shot" ]; then
    cp "$out/$frozen_shot.png" "$out/$1.png"
    cp "$out/$frozen_shot.rgb" "$out/$1.rgb"
    return
  fi
  platform_frame_shot "$1"
  if [ "$planted_fault" = frozen-picture ] && [ -n "${sound_started:-}" ]; then
    cp "$out/$1.png" "$out/frozen.png"
    cp "$out/$1.rgb" "$out/frozen.rgb"
    frozen_shot=frozen
  fi
}

shows_loading() {
  "$check" match-loading --image "$out/$1.rgb" --size 640x480 "${loading_args[@]}" >/dev/null 2>&1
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
  local deadline
  deadline=$(awk -v n="$(now)" 'BEGIN { printf "%.3f", n + 120 }')
  frame_shot moving_a
  while awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n <= d) }'; do
    sleep 0.2
    frame_shot moving_b
    same_picture moving_a moving_b || { note "the picture moves"; return; }
    demo_alive || fail "the process ended before its picture moved (see $out/demo.log)"
  done
  fail "the picture did not move within two minutes of the sound"
}

# Waits until the picture stands still (two screenshots a second apart alike) and keeps it as
# NAME: the pause has reached the picture, however long a frame takes here.
wait_for_still() {
  local name=$1 i
  frame_shot "${name}_a"
  for i in $(seq 120); do
    sleep 1
    frame_shot "$name"
    same_picture "${name}_a" "$name" && { note "the picture stands still ($name)"; return; }
    cp "$out/$name.rgb" "$out/${name}_a.rgb"
    demo_alive || fail "the process ended while paused (see $out/demo.log)"
  done
  fail "the picture did not stand still within two minutes of the pause"
}

# Screenshots NAME until the picture has not changed for SECONDS (longer than a frame takes
# to draw, so that a slow frame is not taken for a still picture); fails when LIMIT seconds
# pass first.
wait_until_stands() {
  local name=$1 seconds=$2 limit=$3 deadline changed
  deadline=$(awk -v n="$(now)" -v l="$limit" 'BEGIN { printf "%.3f", n + l }')
  frame_shot "$name"
  cp "$out/$name.rgb" "$out/$name.previous.rgb"
  changed=$(now)
  until awk -v n="$(now)" -v c="$changed" -v s="$seconds" 'BEGIN { exit !(n - c >= s) }'; do
    awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' && return 1
    demo_alive || fail "the process ended while paused (see $out/demo.log)"
    sleep 0.2
    frame_shot "$name"
    if ! cmp -s "$out/$name.rgb" "$out/$name.previous.rgb"; then
      cp "$out/$name.rgb" "$out/$name.previous.rgb"
      changed=$(now)
    fi
  done
}

# Sets frame_time to the frame time a screenshot shows, searched within SPAN of AROUND with
# STEP (0.05 s unless given); fails unless some frame of the production reproduces it.
# Further arguments go to match-frame.
frame_time_of() {
  local name=$1 around=$2 span=$3 step=${4:-0.05} result status
  shift 4 2>/dev/null || shift $#
  result=$("$check" match-frame --image "$out/$name.rgb" --size 640x480 "${frame_args[@]}" --fsaa 1 \
    --around "$around" --span "$span" --step "$step" --refine yes --tolerance "${frame_tolerance:-0.03}" "$@" </dev/null)
  status=$?
  echo "$result"
  [ $status -eq 0 ] || fail "$name does not show a frame of the production near $around s (see $out/$name.png)"
  frame_time=$(sed -n 's/^match-frame: best frame time \([0-9.]*\) s.*/\1/p' <<<"$result")
}

# Whether "LOW HIGH" holds VALUE.
within() { awk -v v="$1" -v r="$2" 'BEGIN { split(r, b, " "); exit !(v >= b[1] && v <= b[2]) }'; }

# The frame of the first sound: where the recording's sound starts.
first_sound_frame() {
  "$check" onset --recording "$out/recording.s16" --match "$sound_match" | awk '/first sound at frame/ { print $NF }'
}

# The soundtrack time that recording size BYTES stands for, in a run that started at START s
# and whose sound starts at recording frame FIRST.
soundtrack_time_at() {
  awk -v t="$1" -v b="$2" -v f="$3" 'BEGIN { printf "%.3f", t + b / 4 / 44100 - f / 44100 }'
}

# ---- The launcher ------------------------------------------------------------------------

scenario_launcher_close() {
  platform_start_display
  platform_launch
  platform_check_launcher
  platform_close_launcher
  wait_for_demo_exit 20
  [ "$demo_rc" -eq 0 ] || fail "closing the launcher ended the process with $demo_rc, not 0"
  platform_presentation_exists && fail "a presentation window opened"
  echo "PASSED: the launcher showed at its place with its controls, Mute toggled, closing it ended the process with 0"
}

# ---- Loading -----------------------------------------------------------------------------

# A run of 128 x 128 sound blocks (many short loading steps), seen on its loading screen.
# The scenarios act at once and check the screenshot afterwards (check_loading_shot): on a
# busy machine the check takes seconds, and an input sent after it could meet the end of
# loading instead (a Space read once playback starts pauses it).
start_and_see_loading() {
  platform_start_display
  platform_launch
  platform_start_run Up 2 0
  shot_until 120 frame_shot loading shot_shows_loading || true
  demo_alive || fail "the process ended during loading (see $out/demo.log)"
}

# The screenshot start_and_see_loading took is the loading screen; a control: a frame of the
# production at 10 s is not.
check_loading_shot() {
  "$check" match-loading --image "$out/loading.rgb" --size 640x480 "${loading_args[@]}" --control 10 ||
    fail "the screen does not show the loading screen (see $out/loading.png)"
}

scenario_loading_escape() {
  start_and_see_loading
  local pressed
  pressed=$(now)
  press_key Escape
  wait_for_demo_exit 15
  echo "the process ended $(seconds_between "$pressed" "$(now)") s after Escape"
  check_loading_shot
  [ "$demo_rc" -eq 0 ] || fail "Escape during loading gave $demo_rc, not exit code 0"
  echo "PASSED: the loading screen showed and Escape ended the process with 0"
}

scenario_loading_right_button() {
  start_and_see_loading
  # The left and middle buttons and Space do nothing yet: loading goes on past them (the
  # loading screen moves on twice, so the events have been read).
  frame_shot after_input_0
  platform_click 1
  platform_click 2
  press_key space
  shot_until_changed_from 120 frame_shot after_input_1 after_input_0 || fail "the loading screen stopped moving"
  shot_until_changed_from 120 frame_shot after_input_2 after_input_1 || fail "the loading screen stopped moving"
  demo_alive || fail "a left or middle click or Space ended the process during loading"
  platform_click 3
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "the right button during loading gave $demo_rc, not exit code 0"
  check_loading_shot
  echo "PASSED: left and middle clicks and Space did nothing, the right button ended the process with 0"
}

# ---- Playing with sound ------------------------------------------------------------------

# Screenshots NAME until the picture has changed twice, and the second new picture is kept
# as NAME. The production draws each frame from the clock it reads once the frame before it
# has reached the screen, and that one reached it between the grab before it and the grab
# that first showed it: the recording's sizes at those two grabs (new_frame_from and
# new_frame_to) bound what had played when the kept frame's clock was read, however long a
# frame or a screenshot takes (on a loaded machine, seconds). Fails when the picture does not
# change twice within a minute.
shot_of_new_frame() {
  local name=$1 changes=0 previous_before deadline
  deadline=$(awk -v n="$(now)" 'BEGIN { printf "%.3f", n + 60 }')
  frame_shot "${name}_seen"
  previous_before=$grab_recorded_before
  until [ "$changes" -eq 2 ]; do
    awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' &&
      fail "the picture did not change twice within a minute while playing"
    demo_alive || fail "the process ended while playing (see $out/demo.log)"
    frame_shot "$name"
    if ! same_picture "$name" "${name}_seen"; then
      changes=$((changes + 1))
      [ "$changes" -eq 1 ] && new_frame_from=$previous_before new_frame_to=$grab_recorded_after first_change=$(now)
      [ "$changes" -eq 2 ] && frame_period=$(seconds_between "$first_change" "$(now)")
      cp "$out/$name.rgb" "$out/${name}_seen.rgb"
    fi
    previous_before=$grab_recorded_before
  done
  # Read once the screenshot is converted, the recording has grown on: on a loaded machine
  # by seconds, which is why the grabs' own bounds are the frame's clock.
  echo "the frame's clock was read while the recording grew by $(awk -v a="$new_frame_from" -v b="$new_frame_to" \
    'BEGIN { printf "%.2f", (b - a) / 4 / 44100 }') s; $(awk -v a="$grab_recorded_after" -v n="$(stat -c %s "$out/recording.s16")" \
    'BEGIN { printf "%.2f", (n - a) / 4 / 44100 }') s more was recorded while its screenshot was converted"
}

# A run with sound from scene SCENE_STEPS (1 Vortex Scene, 2 Fractal) starting at START s:
# a frame while it plays (frame, with the recording's sizes that bound its clock), then Space
# holds the picture (still_1, and still_2 after watching it stand) and Space again resumes.
# Sets play_start, paused_at, resumed_at.
play_with_pause() {
  local scene_steps=$1
  play_start=$2
  platform_start_display
  # Short pieces of recording: its size follows what has played within a few tens of ms.
  recorder_latency_msec=20 start_audio_server
  platform_launch
  type_into_scene=yes platform_start_run Down 1 "$scene_steps"
  wait_for_sound "$sound_match"
  wait_for_scene_frame
  shot_of_new_frame frame
  press_key space
  paused_at=$(now)
  note "paused"
  # A frame drawn before the key was taken may still be on its way: wait until the picture
  # has stood for twice as long as a new frame took to come while playing (a second at
  # least), then watch it stand for a while.
  local settle
  settle=$(awk -v p="$frame_period" 'BEGIN { printf "%.2f", (2 * p > 1) ? 2 * p : 1 }')
  note "a new frame came $frame_period s after the one before: the pause must hold the picture for $settle s"
  wait_until_stands still_1 "$settle" 60 || fail "the picture did not stand still after Space"
  sleep 1.5
  frame_shot still_2
  press_key space
  resumed_at=$(now)
  note "resumed"
}

# After the run: the picture stood still while paused; the recording is the soundtrack from
# the start with the pause in it; the frame taken while playing is the production's frame of
# the sound heard while its clock was read; the paused frame is the production's frame of
# the soundtrack time at which the recording's sound stopped for the pause.
check_sound_and_frames() {
  stop_recording
  same_picture still_1 still_2 || fail "the picture moved while paused"
  local pause_length first around span control result stood
  pause_length=$(seconds_between "$paused_at" "$resumed_at")
  "$check" soundtrack --from "$play_start" --seconds "$(reference_seconds "$sound_match" 20)" \
    --out "$work/reference.s16" || fail "no reference soundtrack"
  local pause_option=()
  [ "$sound_match" = correlated ] && pause_option=(--pause "$pause_length")
  result=$("$check" compare-sound --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --match "$sound_match" "${pause_option[@]}")
  status=$?
  echo "$result"
  [ $status -eq 0 ] || fail "the recording is not the soundtrack from $play_start s with a pause of $pause_length s"
  # Seconds of the reference heard before the pause, as the comparison found them.
  if [ "$sound_match" = correlated ]; then
    stood=$(sed -n 's/^pause from .* after \([0-9.]*\) s of sound;.*/\1/p' <<<"$result")
  else
    stood=$(sed -n 's/^compare-sound: paused .* at reference frame \([0-9]*\),.*/\1/p' <<<"$result")
    [ -n "$stood" ] && stood=$(awk -v f="$stood" 'BEGIN { printf "%.3f", f / 44100 }')
  fi
  [ -n "$stood" ] || fail "the comparison did not say where the sound stood during the pause"
  first=$(first_sound_frame)
  # While playing: searched 1.5 s either side of the span in which its clock was read.
  around=$(soundtrack_time_at "$play_start" "$(((new_frame_from + new_frame_to) / 2))" "$first")
  span=$(awk -v b="$new_frame_from" -v a="$new_frame_to" 'BEGIN { printf "%.2f", 1.5 + (a - b) / 4 / 44100 / 2 }')
  # The adapter's frame tolerance, as for the paused frame: on a scaled screen the Fractal's
  # pixel noise alone leaves some 0.04 between the right frame and the screenshot.
  frame_tolerance=$paused_frame_tolerance frame_time_of frame "$around" "$span" 0.05
  # Paused: the frame of where the sound stood (the clock is the sound heard, so they differ
  # by no more than the device's latency), searched 0.5 s either side every 10 ms (at a beat
  # the Fractal's colours change within a few hundredths of a second, so a coarser search can
  # miss the one frame that is exact). A control: the same picture against a time in another
  # scene.
  around=$(awk -v t="$play_start" -v s="$stood" 'BEGIN { printf "%.3f", t + s }')
  control=$(awk -v a="$around" 'BEGIN { print (a < 28.2) ? 50 : 10 }')
  echo "the sound stood at $around s during the pause"
  frame_tolerance=$paused_frame_tolerance frame_time_of still_2 "$around" 0.5 0.01 --control "$control"
}

# From Vortex Scene (28.2 s as its single-precision value) with sound, paused once, then
# Escape while it plays ends the process with 0.
scenario_vortex_sound_pause_escape() {
  play_with_pause 1 28.200000762939453
  shot_until_changed_from 30 frame_shot moving still_2 || fail "the picture did not move on after the pause"
  # The sound check compares up to 5 s of the soundtrack after the pause.
  wait_for_recorded_seconds 5
  demo_alive || fail "the run from Vortex Scene ended by itself (see $out/demo.log)"
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during the run gave $demo_rc, not exit code 0"
  check_sound_and_frames
  echo "PASSED: Vortex Scene played its soundtrack and frames, paused and resumed, Escape ended with 0"
}

# The whole Fractal part with sound, paused once: it ends by itself some 30 s of playing
# after its start, with exit code 0.
scenario_fractal_with_sound() {
  play_with_pause 2 70
  wait_for_demo_exit 60
  local ended played paused_for
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run from Fractal ended with $demo_rc, not 0 (124: it did not end)"
  paused_for=$(seconds_between "$paused_at" "$resumed_at")
  played=$(awk -v s="$sound_started" -v e="$ended" -v p="$paused_for" 'BEGIN { printf "%.2f", e - s - p }')
  echo "the run ended by itself with 0 after $played s of playing (paused $paused_for s)"
  within "$played" "$fractal_played_range" || fail "the Fractal part played $played s, not some 30 s"
  check_sound_and_frames
  echo "PASSED: the Fractal part played its soundtrack from 70 s, paused and resumed, and ended by itself with 0"
}

# Seeking from Vortex Scene with sound: Right 5 s on while playing, then a pause; Left 5 s
# back while paused: the still picture is exactly 5 s earlier; Home while playing, then a
# pause: the picture is that of the first seconds. The recording goes on from each new
# position, with the pause in it. The still pictures are kept and matched against frames
# once the production has ended: a paused run still draws its frame at full cost, and the
# matching beside it took twice as long on two cores.
scenario_seek_in_play_and_pause() {
  platform_start_display
  start_audio_server
  platform_launch
  platform_start_run Down 1 1
  wait_for_sound "$sound_match"
  wait_for_moving_picture
  local paused_at expected right_time left_time home_time frame_time i
  sleep 2
  press_key Right; note "Right"
  sleep 2
  press_key space; paused_at=$(now); note "paused"
  wait_for_still after_right
  expected=$(awk -v s="$sound_started" -v p="$paused_at" 'BEGIN { printf "%.2f", 28.2 + p - s + 5 }')
  press_key Left; note "Left while paused"
  for i in $(seq 120); do
    sleep 1
    frame_shot after_left_probe
    same_picture after_right after_left_probe || break
  done
  wait_for_still after_left
  press_key space; note "resumed"
  sleep 2
  press_key Home; note "Home"
  sleep 2
  press_key space; note "paused"
  wait_for_still after_home
  demo_alive || fail "the process ended during the run (see $out/demo.log)"
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape gave $demo_rc, not exit code 0"
  stop_recording
  frame_time_of after_right "$expected" 3
  right_time=$frame_time
  echo "after Right, paused at $right_time s (about $expected s from the wall clock)"
  frame_time_of after_left "$(awk -v t="$right_time" 'BEGIN { print t - 5 }')" 0.03
  left_time=$frame_time
  echo "after Left while paused: $left_time s"
  frame_time_of after_home 2.5 2.5
  home_time=$frame_time
  echo "after Home, paused at $home_time s"
  awk -v t="$home_time" 'BEGIN { exit !(t < 5) }' || fail "after Home the picture is at $home_time s, not near the start"
  "$check" soundtrack --from 0 --seconds 60 --out "$work/reference.s16" || fail "no reference soundtrack"
  if "$check" compare-seeks --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --start 28.200000762939453 --events +5,pause,-5,home; then
    :
  elif [ "$seek_sound_decides" = yes ]; then
    fail "the recording is not the soundtrack going on from each new position (see above)"
  else
    # The pictures' clock is the device's own position after each reset and write, so they
    # show that the device follows the seeks; where the recorder loses stretches (under
    # Wine), the recording's measure is printed only.
    note "the recording's measure does not follow each new position (see above)"
  fi
  echo "PASSED: Right, Left while paused and Home moved picture and sound; Escape ended with 0"
}

# No audio server: no device opens and the fallback clock carries the run to its end,
# standing still while paused.
scenario_fractal_without_audio_server() {
  platform_start_display
  platform_launch
  platform_start_run Down 1 2
  platform_wait_for_silent_start
  note "loading done, no audio device"
  wait_for_scene_frame
  press_key space
  local paused_at resumed_at
  paused_at=$(now)
  wait_until_stands still_1 2 60 || fail "the picture did not stand still after Space"
  sleep 1.5  # watched standing still
  frame_shot still_2
  press_key space
  resumed_at=$(now)
  same_picture still_1 still_2 || fail "the picture moved while paused"
  wait_for_demo_exit 90
  local ended ran pause_length low_high
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without an audio server ended with $demo_rc, not 0 (124: it did not end)"
  ran=$(seconds_between "$started" "$ended")
  pause_length=$(seconds_between "$paused_at" "$resumed_at")
  echo "the run without an audio server ended by itself with 0, $ran s after playback started, paused $pause_length s"
  low_high=$(awk -v r="$silent_played_range" -v p="$pause_length" 'BEGIN { split(r, b, " "); print b[1] + p, b[2] + p }')
  within "$ran" "$low_high" ||
    fail "it ended $ran s after playback started, not some 30 s plus the pause of $pause_length s"
  echo "PASSED: without an audio server the fallback clock ran the Fractal part to its end, holding while paused"
}

# ---- Faults from outside -----------------------------------------------------------------

# The presentation window destroyed from outside while the loading screen shows: the process
# ends at the next loading step with 0, as on a close.
scenario_presentation_destroyed_during_loading() {
  start_and_see_loading
  local destroyed
  destroyed=$(now)
  platform_destroy_presentation
  wait_for_demo_exit 30
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after its window was destroyed"
  check_loading_shot
  [ "$demo_rc" -eq 0 ] || fail "destroying the window during loading gave $demo_rc, not exit code 0 (124: it did not end)"
  echo "PASSED: the presentation window destroyed during loading ended the process with 0"
}

# A run from Fractal with sound, playing: its one stream is at the audio server.
start_playing_fractal() {
  platform_start_display
  start_audio_server
  platform_launch
  platform_start_run Down 1 2
  wait_for_sound "$sound_match"
  wait_for_audio_streams 1 10 || fail "the audio server holds $streams_left streams while the run plays, not 1"
}

# After the process ended: no stream of it stays at the audio server.
check_no_stream_left() {
  wait_for_audio_streams 0 10 || fail "$streams_left audio streams stayed at the server after the process ended"
  echo "no audio stream left at the server"
}

# The same while the production plays: it ends at once with 0 and nothing goes on playing.
scenario_presentation_destroyed_during_play() {
  start_playing_fractal
  local destroyed
  destroyed=$(now)
  platform_destroy_presentation
  wait_for_demo_exit 20
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after its window was destroyed"
  [ "$demo_rc" -eq 0 ] || fail "destroying the window during play gave $demo_rc, not exit code 0 (124: it did not end)"
  check_no_stream_left
  echo "PASSED: the presentation window destroyed during play ended the process with 0, nothing left playing"
}

# The audio server killed while the production plays: the picture goes on and the run ends
# by itself at the end time with 0. What played before the kill is what the recording holds
# from the first sound on (the moment the sound is noticed comes later, by the polls).
scenario_audio_server_killed_during_play() {
  start_playing_fractal
  kill_audio_server
  local killed before
  killed=$(now)
  before=$(seconds_recorded_since_first_sound "$sound_match") || fail "no sound in the recording before the kill"
  frame_shot after_kill
  wait_for_picture_change 10 after_kill frame_shot || fail "the picture stood still after the audio server was killed"
  echo "the picture went on after the audio server was killed"
  wait_for_demo_exit 60
  local ended played
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without its audio server ended with $demo_rc, not 0 (124: it did not end)"
  played=$(awk -v b="$before" -v k="$killed" -v e="$ended" 'BEGIN { printf "%.2f", b + e - k }')
  echo "the run ended by itself with 0: $before s played before the kill, $played s in all"
  within "$played" "$killed_server_played_range" || fail "the Fractal part ran $played s, not $killed_server_played_range s"
  echo "PASSED: with its audio server killed the run went on to its end time and ended with 0"
}

# Runs scenario NAME (a function scenario_NAME of this file or of the target system's script).
run_scenario() {
  declare -F "scenario_$1" >/dev/null || fail "unknown scenario $1"
  "scenario_$1"
  exit 0
}
