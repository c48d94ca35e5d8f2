#!/usr/bin/env bash
# End-to-end runs of the Windows production under Wine, on a virtual X display with Mesa's
# GL, with a PulseAudio daemon on a null sink (whose monitor records what played) or with
# no audio server at all.
#
#   wine_e2e.sh cross-build SOURCE_DIR BUILD_DIR
#   wine_e2e.sh SCENARIO EXE OUT_DIR CHECK_TOOL
#
# Scenarios: launcher_close, loading_escape, loading_right_button, old_gl_message_box,
# vortex_sound_escape, fractal_with_sound, fractal_without_audio_server,
# presentation_destroyed_during_loading, presentation_destroyed_during_play,
# audio_server_killed_during_play, seek_in_play_and_pause. Screenshots, the recording and
# logs stay in OUT_DIR.
# Exit status: 0 passed, 1 failed, 77 skipped (a needed program is not installed). The
# session (display, audio server, waits, screenshots, cleanup) comes from e2e_environment.sh.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_environment.sh"

# ---- The cross build ---------------------------------------------------------------------

cross_build() {
  local source_dir=$1 build_dir=$2
  command -v x86_64-w64-mingw32-g++ >/dev/null ||
    skip "x86_64-w64-mingw32-g++ is not installed (scripts/setup-debian.sh installs g++-mingw-w64-x86-64)"
  rm -rf "$build_dir"
  "$source_dir/scripts/build-windows.sh" "$build_dir" || fail "the cross build failed"
  local exe=$build_dir/bin/ombrevalisse.exe
  [ -s "$exe" ] || fail "$exe was not built"
  local headers
  headers=$(x86_64-w64-mingw32-objdump -p "$exe") || fail "$exe is not a Windows executable"
  grep -q "^Magic.*020b" <<<"$headers" || fail "$exe is not a 64-bit (PE32+) executable"
  grep -Eq "^Subsystem[[:space:]]+0*2[[:space:]]" <<<"$headers" ||
    fail "$exe is not a Windows GUI program (it would open a console)"
  # Self-contained: only DLLs that every Windows installation has.
  local dlls unexpected
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
  echo "imports: $(tr '\n' ' ' <<<"$dlls")"
  unexpected=$(grep -Evx 'kernel32.dll|user32.dll|gdi32.dll|opengl32.dll|winmm.dll|msvcrt.dll' <<<"$dlls")
  [ -z "$unexpected" ] || fail "$exe needs DLLs that do not come with Windows: $unexpected"
  for dll in user32.dll gdi32.dll opengl32.dll winmm.dll; do
    grep -qx "$dll" <<<"$dlls" || fail "$exe does not import $dll"
  done
  # The folder a user copies from holds the product alone (test helpers go elsewhere).
  local others
  others=$(find "$build_dir/bin" -mindepth 1 -maxdepth 1 ! -name ombrevalisse.exe -printf '%f ')
  [ -z "$others" ] || fail "$build_dir/bin holds more than the product: $others"
  echo "PASSED: $exe is a self-contained 64-bit Windows GUI program, alone in its folder"
  exit 0
}

if [ "${1:-}" = cross-build ]; then
  [ $# -eq 3 ] || fail "usage: $0 cross-build SOURCE_DIR BUILD_DIR"
  cross_build "$2" "$3"
fi

# ---- A session: display, Wine prefix, audio server ----------------------------------------

[ $# -eq 4 ] || fail "usage: $0 SCENARIO EXE OUT_DIR CHECK_TOOL"
scenario=$1 exe=$2 out=$3 check=$4
require_programs Xvfb xdotool wine wineboot wineserver import convert xdpyinfo
if [ ! -s "$exe" ]; then
  command -v x86_64-w64-mingw32-g++ >/dev/null || skip "no cross compiler, so no $exe to run"
  fail "$exe does not exist (the windows_cross_build test builds it)"
fi
demo_command=(wine "$exe")
begin_session /tmp/ombrevalisse-wine.XXXXXX
sound_started="" paused_at="" resumed_at=""
# Wine's own processes go before the audio server and the display.
stop_session_extras() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
}
# A process's time limit runs to the end of the second in which it falls.
exit_limits_in_whole_seconds=yes

start_wine_display() { start_display 1280x720x24 answer; }

start_wine_prefix() {
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 180 wineboot -i >"$out/wineboot.log" 2>&1 || fail "wineboot could not create a prefix (see $out/wineboot.log)"
  note "wine prefix ready"
}

# Prints the id of the first window whose title matches, waiting up to `limit` seconds.
wait_for_window() {
  local title=$1 limit=$2 i id
  for i in $(seq $((limit * 5))); do
    id=$(xdotool search --name "$title" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# A screenshot of window $1 (or of the screen's top-left W x H with "root W H") as PNG and
# raw RGB; prints "WIDTHxHEIGHT".
screenshot() {
  local name=$1
  shift
  if [ "$1" = root ]; then
    save_screenshot "$name" -window root -crop "${2}x${3}+0+0" +repage
  else
    save_screenshot "$name" -window "$1"
  fi
  identify -format '%wx%h' "$out/$name.png"
}

# ---- The launcher ------------------------------------------------------------------------

# Client positions of the controls (the X window of a Wine top-level is its client area).
resolution_field="150 20" fsaa_field="150 70" sfx_field="150 100" scene_field="150 130"
mute_box="15 50" offend_button="230 270"

# The launcher as it shows, for waiting until it has settled after input.
launcher_shot() { screenshot "$1" "$launcher"; }
settle_launcher() { shot_until_still 10 launcher_shot settled || fail "the launcher did not settle after input"; }

click() { xdotool mousemove --window "$launcher" $1 click "${2:-1}"; settle_launcher; }

# Picks an option of a drop-down list with the arrow keys, as a viewer may.
choose() {
  local field=$1 key=$2 count=$3
  click "$field"
  local i
  for i in $(seq "$count"); do xdotool key "$key"; done
  settle_launcher
}

# Prints "DARK LIGHT": the pixels of a box that are dark (text, marks) and light (a control's face).
tones() { "$check" count-tones --image "$out/$1.rgb" --size "$2" --box "$3"; }
dark_pixels() { tones "$@" | cut -d" " -f1; }

open_launcher() {
  launcher=$(wait_for_window '^Ombrevalisse/Quarzel$' 60) || fail "the launcher window did not appear"
  shot_until_still 30 launcher_shot launcher || fail "the launcher did not finish drawing"
  note "launcher window $launcher"
}

# The settings window at (200, 200), 300 x 360 outside, with its labels, lists and buttons.
check_launcher() {
  local geometry x y w h size
  geometry=$(xdotool getwindowgeometry --shell "$launcher")
  x=$(sed -n 's/^X=//p' <<<"$geometry") y=$(sed -n 's/^Y=//p' <<<"$geometry")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry") h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  echo "launcher client area ${w}x${h} at ($x, $y)"
  [ "$x" -ge 200 ] && [ "$x" -le 212 ] && [ "$y" -ge 200 ] && [ "$y" -le 240 ] ||
    fail "the launcher is not at (200, 200): client area at ($x, $y)"
  [ "$w" -ge 280 ] && [ "$w" -le 300 ] && [ "$h" -ge 310 ] && [ "$h" -le 360 ] ||
    fail "the launcher is not 300 x 360 outside: client area ${w}x${h}"
  size=$(screenshot launcher "$launcher")
  # Each label, list field and the button: its light face with dark text on it (where
  # nothing is drawn, the window shows no background).
  local box dark light
  for box in "10,15,85,14 Resolution label" "10,65,45,14 FSAA label" "10,95,85,14 SFX-Buffer label" \
             "10,125,50,14 Scene label" "104,12,90,16 Resolution list" "104,62,90,16 FSAA list" \
             "104,92,90,16 SFX-Buffer list" "104,122,90,16 Scene list" "195,262,70,16 Offend! button" \
             "28,42,40,16 Mute label"; do
    read -r dark light < <(tones launcher "$size" "${box%% *}")
    echo "${box#* }: $dark dark and $light light pixels"
    [ "$dark" -ge 15 ] && [ "$light" -ge 300 ] ||
      fail "the launcher does not show its ${box#* } (see $out/launcher.png)"
  done
  # The form in the system's dialog colour: the free background and a label's area away
  # from its text show one and the same light grey (no black window, no label block).
  local background label_area
  background=$("$check" box-colour --image "$out/launcher.rgb" --size "$size" --box 15,235,150,60)
  label_area=$("$check" box-colour --image "$out/launcher.rgb" --size "$size" --box 15,150,80,70)
  echo "background: colour and share $background; the Scene label's area: $label_area"
  read -r r g b share <<<"$background"
  [ "$r" -eq "$g" ] && [ "$g" -eq "$b" ] && [ "$r" -ge 160 ] && [ "$r" -le 250 ] &&
    awk -v s="$share" 'BEGIN { exit !(s >= 0.99) }' ||
    fail "the launcher's background is not the dialog colour (see $out/launcher.png)"
  read -r r g b share <<<"$label_area"
  [ "$r $g $b" = "$(cut -d' ' -f1-3 <<<"$background")" ] && awk -v s="$share" 'BEGIN { exit !(s >= 0.99) }' ||
    fail "the labels do not draw on the dialog colour (see $out/launcher.png)"
  # Mute: each click toggles the check mark the window procedure sets.
  local unchecked checked again
  unchecked=$(dark_pixels launcher "$size" "10,42,14,16")
  click "$mute_box"
  screenshot launcher_muted "$launcher" >/dev/null
  checked=$(dark_pixels launcher_muted "$size" "10,42,14,16")
  click "$mute_box"
  screenshot launcher_unmuted "$launcher" >/dev/null
  again=$(dark_pixels launcher_unmuted "$size" "10,42,14,16")
  echo "Mute box dark pixels: $unchecked, after one click $checked, after two $again"
  [ "$checked" -ge $((unchecked + 6)) ] || fail "a click on Mute does not set its check mark"
  [ "$again" -eq "$unchecked" ] || fail "a second click on Mute does not clear its check mark"
}

# 640*480, "1x (None)" and the given sound block option (steps from 512x512), then a scene.
choose_small_run() {
  local block_key=$1 block_steps=$2 scene_steps=$3
  choose "$resolution_field" Down 6
  choose "$fsaa_field" Up 5
  [ "$block_steps" -gt 0 ] && choose "$sfx_field" "$block_key" "$block_steps"
  [ "$scene_steps" -gt 0 ] && choose "$scene_field" Down "$scene_steps"
  screenshot launcher_chosen "$launcher" >/dev/null
}

press_offend() {
  click "$offend_button"
  note "pressed Offend!"
  presentation=$(wait_for_window 'Quarzel :: GO - MAKE A DEMO' 120) ||
    fail "no presentation window after Offend! (see $out/demo.log)"
  note "presentation window $presentation"
  xdotool search --name '^Ombrevalisse/Quarzel$' >/dev/null 2>&1 && fail "the launcher is still open after Offend!"
}

# A key press to the presentation window. Without a window manager nothing gives the window
# the input focus, so the viewer's way is taken: a left click (which the production ignores)
# activates the window, then the key goes to it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$presentation" ]; }
press_key() {
  xdotool mousemove --window "$presentation" 320 240
  xdotool windowfocus "$presentation" 2>/dev/null
  wait_until 5 has_focus || note "the presentation window did not report the focus"
  xdotool key "$1"
}

# The presentation's picture: the screen's top-left 640 x 480.
frame_shot() { screenshot "$1" root 640 480; }
shows_loading() {
  "$check" match-loading --image "$out/$1.rgb" --size 640x480 --up-to 1 --tolerance 0.02 >/dev/null 2>&1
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
  start_wine_display
  start_wine_prefix
  start_demo
  open_launcher
  check_launcher
  # Alt+F4 asks the window to close, which ends the process before anything else runs.
  click "$scene_field"
  xdotool key alt+F4
  wait_for_demo_exit 20
  [ "$demo_rc" -eq 0 ] || fail "closing the launcher ended the process with $demo_rc, not 0"
  xdotool search --name 'Quarzel :: GO' >/dev/null 2>&1 && fail "a presentation window opened"
  echo "PASSED: the launcher showed its controls, Mute toggled, closing it ended the process with 0"
}

# Starts a run of 128 x 128 sound blocks (many short loading steps) and checks the loading
# screen once it shows.
start_and_see_loading() {
  start_wine_display
  start_wine_prefix
  start_demo
  open_launcher
  choose_small_run Up 2 0
  press_offend
  shot_until 120 frame_shot loading shot_shows_loading || true
  demo_alive || fail "the process ended during loading (see $out/demo.log)"
  # A control: a frame of the production at 10 s is not the loading screen.
  "$check" match-loading --image "$out/loading.rgb" --size 640x480 --up-to 1 --tolerance 0.02 --control 10 ||
    fail "the screen does not show the loading screen (see $out/loading.png)"
}

loading_escape() {
  start_and_see_loading
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during loading gave $demo_rc, not exit code 0"
  echo "PASSED: the loading screen showed and Escape ended the process with 0"
}

loading_right_button() {
  start_and_see_loading
  # The left and middle buttons do nothing.
  xdotool mousemove --window "$presentation" 320 240
  screenshot after_input_0 root 640 480 >/dev/null
  xdotool click 1
  xdotool click 2
  # Loading goes on past them: the loading screen moves on twice, so they have been read.
  shot_until_changed_from 120 frame_shot after_input_1 after_input_0 || fail "the loading screen stopped moving"
  shot_until_changed_from 120 frame_shot after_input_2 after_input_1 || fail "the loading screen stopped moving"
  demo_alive || fail "a left or middle click ended the process"
  xdotool click 3
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "the right button during loading gave $demo_rc, not exit code 0"
  echo "PASSED: left and middle clicks did nothing, the right button ended the process with 0"
}

# A run with sound from scene `scene_steps` (1 Vortex Scene, 2 Fractal) starting at `start`
# seconds: the sound starts, Space pauses it for a while (two screenshots of the still
# picture) and resumes it. Sets sound_started, paused_at, recorded_at_pause, resumed_at.
play_with_pause() {
  local scene_steps=$1
  start_wine_display
  start_wine_prefix
  start_audio_server
  start_demo
  open_launcher
  choose_small_run Down 1 "$scene_steps"
  press_offend
  wait_for_sound exact
  wait_for_scene_frame
  press_key space
  paused_at=$(now)
  # How much had played at the pause, from the recording itself (the moment the sound is
  # noticed comes later, by the polls): the bytes recorded by then.
  recorded_at_pause=$(stat -c %s "$out/recording.s16")
  note "paused"
  # A frame drawn before the key was taken may still be on its way: wait until the picture
  # stands, then watch it stand for a while.
  shot_until_still 30 frame_shot frame || fail "the picture did not stand still after Space"
  sleep 0.8
  screenshot frame_still root 640 480 >/dev/null
  press_key space
  resumed_at=$(now)
  note "resumed"
}

# After the run: the picture stood still while paused, the recording is the soundtrack from
# `start` with the pause, and the paused frame is the production's frame of about that time.
check_sound_and_frame() {
  local start=$1
  cmp -s "$out/frame.rgb" "$out/frame_still.rgb" || fail "the picture moved while paused"
  stop_recording
  "$check" soundtrack --from "$start" --seconds "$(reference_seconds exact 16)" --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" compare-sound --recording "$out/recording.s16" --reference "$work/reference.s16" --match exact ||
    fail "the recording is not the soundtrack from $start s with the pause"
  local around
  local first_sound_frame
  first_sound_frame=$("$check" onset --recording "$out/recording.s16" --match exact |
    awk '/first sound at frame/ { print $NF }')
  around=$(awk -v t="$start" -v r="$recorded_at_pause" -v f="$first_sound_frame" \
    'BEGIN { printf "%.2f", t + r / 4 / 44100 - f / 44100 }')
  # The frame is searched every 10 ms: at a beat the Fractal's colours change within a few
  # hundredths of a second, so a coarser search can miss the one frame that is exact. A
  # control: the same picture against a time in another scene.
  local control
  control=$(awk -v a="$around" 'BEGIN { print (a < 28.2) ? 50 : 10 }')
  "$check" match-frame --image "$out/frame.rgb" --size 640x480 --fsaa 1 --around "$around" --span 1.5 \
    --step 0.01 --tolerance 0.03 --control "$control" ||
    fail "the screen does not show the production's frame near $around s (see $out/frame.png)"
}

# The whole Fractal part with sound, paused once: it ends by itself some 30 s of playing
# after its start, with exit code 0.
fractal_with_sound() {
  play_with_pause 2
  wait_for_demo_exit 60
  local ended played paused_for
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run from Fractal ended with $demo_rc, not 0 (124: it did not end)"
  paused_for=$(seconds_between "$paused_at" "$resumed_at")
  played=$(awk -v s="$sound_started" -v e="$ended" -v p="$paused_for" 'BEGIN { printf "%.2f", e - s - p }')
  echo "the run ended by itself with 0 after $played s of playing (paused $paused_for s)"
  awk -v p="$played" 'BEGIN { exit !(p >= 27.5 && p <= 35) }' ||
    fail "the Fractal part played $played s, not some 30 s"
  check_sound_and_frame 70
  echo "PASSED: the Fractal part played with its soundtrack, paused and resumed, and ended with 0"
}

# From Vortex Scene (28.2 s as its single-precision value) with sound, paused once, then
# Escape while it plays ends the process with exit code 0.
vortex_sound_escape() {
  play_with_pause 1
  shot_until_changed_from 30 frame_shot moving frame_still || fail "the picture did not move on after the pause"
  # The sound check compares seconds of the soundtrack after the pause.
  wait_for_recorded_seconds 3
  demo_alive || fail "the run from Vortex Scene ended by itself"
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape during playback gave $demo_rc, not exit code 0"
  check_sound_and_frame 28.200000762939453
  echo "PASSED: Vortex Scene played with its soundtrack, paused and resumed, and Escape ended it with 0"
}

# Waits until the screen's top-left 640 x 480 stands still (two screenshots a second apart
# alike) and keeps it as NAME: the pause has reached the picture, however long a frame takes.
wait_for_still() {
  local name=$1 i
  screenshot "${name}_a" root 640 480 >/dev/null
  for i in $(seq 120); do
    sleep 1
    screenshot "$name" root 640 480 >/dev/null
    cmp -s "$out/${name}_a.rgb" "$out/$name.rgb" && { note "the picture stands still ($name)"; return; }
    cp "$out/$name.rgb" "$out/${name}_a.rgb"
    demo_alive || fail "the process ended while paused (see $out/demo.log)"
  done
  fail "the picture did not stand still within two minutes of the pause"
}

# Sets frame_time to the frame time a still screenshot shows, searched within SPAN of
# AROUND; fails unless some frame of the production reproduces it.
frame_time_of() {
  local name=$1 around=$2 span=$3 result status
  result=$("$check" match-frame --image "$out/$name.rgb" --size 640x480 --fsaa 1 --around "$around" \
    --span "$span" --step 0.05 --refine yes --tolerance 0.03 </dev/null)
  status=$?
  echo "$result"
  [ $status -eq 0 ] || fail "$name does not show a frame of the production near $around s (see $out/$name.png)"
  frame_time=$(sed -n 's/^match-frame: best frame time \([0-9.]*\) s.*/\1/p' <<<"$result")
}

# Seeking from Vortex Scene with sound: Right 5 s on while playing, then a pause; Left 5 s
# back while paused: the still picture is exactly 5 s earlier; Home while playing, then a
# pause: the picture is that of the first seconds (the device is reset and written from the
# new frame; a seek while paused is written at the resume).
seek_in_play_and_pause() {
  start_wine_display
  start_wine_prefix
  start_audio_server
  start_demo
  open_launcher
  choose_small_run Down 1 1
  press_offend
  wait_for_sound exact
  # The production's frames, no longer the finished loading screen.
  local i
  screenshot moving_a root 640 480 >/dev/null
  for i in $(seq 600); do
    sleep 0.2
    screenshot moving_b root 640 480 >/dev/null
    cmp -s "$out/moving_a.rgb" "$out/moving_b.rgb" || break
  done
  note "the picture moves"
  local paused_at expected frame_time right_time left_time home_time
  sleep 2
  press_key Right; note "Right"
  sleep 2
  press_key space; paused_at=$(now); note "paused"
  wait_for_still after_right
  expected=$(awk -v s="$sound_started" -v p="$paused_at" 'BEGIN { printf "%.2f", 28.2 + p - s + 5 }')
  frame_time_of after_right "$expected" 3
  right_time=$frame_time
  echo "after Right, paused at $right_time s (about $expected s from the wall clock)"
  press_key Left; note "Left while paused"
  for i in $(seq 120); do
    sleep 1
    screenshot after_left_probe root 640 480 >/dev/null
    cmp -s "$out/after_right.rgb" "$out/after_left_probe.rgb" || break
  done
  wait_for_still after_left
  frame_time_of after_left "$(awk -v t="$right_time" 'BEGIN { print t - 5 }')" 0.03
  left_time=$frame_time
  echo "after Left while paused: $left_time s"
  press_key space; note "resumed"
  sleep 2
  press_key Home; note "Home"
  sleep 2
  press_key space; note "paused"
  wait_for_still after_home
  frame_time_of after_home 2.5 2.5
  home_time=$frame_time
  echo "after Home, paused at $home_time s"
  demo_alive || fail "the process ended during the run (see $out/demo.log)"
  press_key Escape
  wait_for_demo_exit 15
  [ "$demo_rc" -eq 0 ] || fail "Escape gave $demo_rc, not exit code 0"
  stop_recording
  awk -v t="$home_time" 'BEGIN { exit !(t < 5) }' || fail "after Home the picture is at $home_time s, not near the start"
  # The clock behind these pictures is the device's own position after each reset and
  # write, so they show that the device follows the seeks. The recording's measure is
  # printed but does not decide the run: under Wine the recorder loses stretches (up to most
  # of a second at the start), and with a song that repeats itself beat by beat a lost
  # stretch can pass for a seek of about 5 s (11 beats) often enough to fail a sound run
  # now and then (the Linux run's sound decides it).
  "$check" soundtrack --from 0 --seconds 60 --out "$work/reference.s16" || fail "no reference soundtrack"
  "$check" compare-seeks --recording "$out/recording.s16" --reference "$work/reference.s16" \
    --start 28.200000762939453 --events +5,pause,-5,home ||
    note "the recording's measure does not follow each new position (see above)"
  echo "PASSED: Right, Left while paused and Home moved the picture and the device's position together"
}

# No audio server: the device does not open and the fallback clock carries the run to 100 s.
fractal_without_audio_server() {
  start_wine_display
  start_wine_prefix
  start_demo
  open_launcher
  choose_small_run Down 1 2
  press_offend
  local shown ended
  shown=$(now)
  wait_for_demo_exit 840
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without an audio server ended with $demo_rc, not 0 (124: it did not end)"
  local ran
  ran=$(seconds_between "$shown" "$ended")
  echo "the run without an audio server ended by itself with 0, $ran s after the window opened"
  awk -v r="$ran" 'BEGIN { exit !(r >= 30) }' || fail "it ended after $ran s, before 30 s of the Fractal part"
  echo "PASSED: without an audio server the fallback clock ran the Fractal part to its end"
}

# A driver without OpenGL 3.0: a message box says so, and its OK ends the process with a
# non-zero code. Mesa is told to report version 2.1.
old_gl_message_box() {
  start_wine_display
  start_wine_prefix
  MESA_GL_VERSION_OVERRIDE=2.1 start_demo
  open_launcher
  choose_small_run Up 2 0
  click "$offend_button"
  local box
  box=$(wait_for_window '^Ombrevalisse$' 60) || fail "no message box appeared (see $out/demo.log)"
  box_shot() { screenshot "$1" "$box"; }
  shot_until_still 30 box_shot message_box || fail "the message box did not finish drawing"
  grep -q "An OpenGL 3.0 compatibility context is required; the driver gave 2.1" "$out/demo.log" ||
    fail "the message does not say that OpenGL 3.0 is required (see $out/demo.log)"
  demo_alive || fail "the process ended before the message box was dismissed"
  local geometry w h
  geometry=$(xdotool getwindowgeometry --shell "$box")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry") h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  # The OK button sits at the bottom centre of the box.
  xdotool mousemove --window "$box" $((w / 2)) $((h - 22)) click 1
  wait_for_demo_exit 15
  [ "$demo_rc" -ne 124 ] || fail "OK on the message box did not end the process"
  [ "$demo_rc" -ne 0 ] || fail "the process ended with 0 after a fatal error"
  echo "PASSED: without OpenGL 3.0 a message box explained it and the process ended with $demo_rc"
}

# ---- Faults from outside -----------------------------------------------------------------

presentation_title=':: Quarzel :: GO - MAKE A DEMO ::'

# WM_DESTROY sent to the presentation window by another Windows program (Wine keeps a window
# whose X window another X client destroyed, so the message is sent by a helper the cross
# build writes to test-helpers/, beside bin/).
destroy_presentation_from_outside() {
  local helper
  helper=$(dirname "$exe")/../test-helpers/send_window_message.exe
  [ -s "$helper" ] || fail "$helper does not exist (the cross build writes it)"
  wine "$helper" "$presentation_title" destroy >>"$out/helper.log" 2>&1 ||
    fail "could not send WM_DESTROY to the presentation window (see $out/helper.log)"
}

# The presentation window destroyed from outside while the loading screen shows: the process
# ends at the next loading step with 0, as on a close.
presentation_destroyed_during_loading() {
  start_and_see_loading
  local destroyed
  destroyed=$(now)
  destroy_presentation_from_outside
  wait_for_demo_exit 30
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after WM_DESTROY"
  [ "$demo_rc" -eq 0 ] || fail "WM_DESTROY during loading gave $demo_rc, not exit code 0 (124: it did not end)"
  echo "PASSED: the presentation window destroyed during loading ended the process with 0"
}

# A run from Fractal with sound, playing: its one stream is at the audio server.
start_playing_fractal() {
  start_wine_display
  start_wine_prefix
  start_audio_server
  start_demo
  open_launcher
  choose_small_run Down 1 2
  press_offend
  wait_for_sound exact
  wait_for_audio_streams 1 10 || fail "the audio server holds $streams_left streams while the run plays, not 1"
}

# The same while the production plays: it ends at once with 0 and nothing goes on playing.
presentation_destroyed_during_play() {
  start_playing_fractal
  local destroyed
  destroyed=$(now)
  destroy_presentation_from_outside
  wait_for_demo_exit 20
  echo "the process ended with $demo_rc, $(seconds_between "$destroyed" "$(now)") s after WM_DESTROY"
  [ "$demo_rc" -eq 0 ] || fail "WM_DESTROY during play gave $demo_rc, not exit code 0 (124: it did not end)"
  wait_for_audio_streams 0 10 || fail "$streams_left audio streams stayed at the server after the process ended"
  echo "PASSED: the presentation window destroyed during play ended the process with 0, no audio stream left"
}

# The audio server killed while the production plays: the picture goes on and the run ends
# by itself at the end time with 0. What played before the kill is what the recording holds
# from the first sound on.
audio_server_killed_during_play() {
  start_playing_fractal
  kill_audio_server
  local killed before
  killed=$(now)
  before=$(seconds_recorded_since_first_sound exact) || fail "no sound in the recording before the kill"
  screenshot after_kill root 640 480 >/dev/null
  wait_for_picture_change 10 after_kill screenshot root 640 480 ||
    fail "the picture stood still after the audio server was killed"
  echo "the picture went on after the audio server was killed"
  wait_for_demo_exit 60
  local ended played
  ended=$(now)
  [ "$demo_rc" -eq 0 ] || fail "the run without its audio server ended with $demo_rc, not 0 (124: it did not end)"
  played=$(awk -v b="$before" -v k="$killed" -v e="$ended" 'BEGIN { printf "%.2f", b + e - k }')
  echo "the run ended by itself with 0: $before s played before the kill, $played s in all"
  # Some 30 s, plus the 2 s that the lost device's count stands before the fallback clock
  # takes over, plus what the recorder had not yet received when the server went.
  awk -v p="$played" 'BEGIN { exit !(p >= 27 && p <= 37) }' || fail "the Fractal part ran $played s, not some 32 s"
  echo "PASSED: with its audio server killed the run went on to its end time and ended with 0"
}

case "$scenario" in
  launcher_close | loading_escape | loading_right_button | fractal_with_sound | fractal_without_audio_server | \
    old_gl_message_box | vortex_sound_escape | seek_in_play_and_pause | presentation_destroyed_during_loading | \
    presentation_destroyed_during_play | audio_server_killed_during_play)
    "$scenario" ;;
  *) fail "unknown scenario $scenario" ;;
esac
exit 0
