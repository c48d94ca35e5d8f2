# The Windows production's platform adapter for the end-to-end scenarios (see
# tests/e2e/e2e_scenarios.sh for what an adapter provides): the cross-built executable under
# Wine in a fresh prefix on a virtual X display with Mesa's GL, its Win32 launcher driven with
# xdotool, keys sent after a click gives the presentation the focus, screenshots of the
# screen's top-left 640 x 480 (the presentation's client area there).
#
# Sourced after tests/e2e/e2e_environment.sh by wine_e2e.sh, and by any other Wine run that
# wants the same launcher and presentation: set `exe`, `out` and `check`, then call
# `begin_wine_session`.

# Client positions of the controls (the X window of a Wine top-level is its client area).
resolution_field="150 20" fsaa_field="150 70" sfx_field="150 100" scene_field="150 130"
mute_box="15 50" offend_button="230 270"
presentation_title=':: Quarzel :: GO - MAKE A DEMO ::'

# How the checks see this system: the picture unscaled at the screen's top-left; Wine's
# waveOut reaches the recorder sample for sample.
sound_match=exact
frame_args=()
loading_args=(--up-to 1 --tolerance 0.02)
paused_frame_tolerance=0.03
fractal_played_range="27.5 45"
# Some 30 s, plus the 2 s that the lost device's count stands before the fallback clock
# takes over, plus what the recorder had not yet received when the server went.
killed_server_played_range="27 44"
# Under Wine the recorder loses stretches (up to most of a second at the start), and with a
# song that repeats itself beat by beat a lost stretch can pass for a seek of about 5 s (11
# beats) often enough to fail a sound run now and then: the pictures, whose clock is the
# device's own position after each reset and write, decide the seek run here.
seek_sound_decides=no

begin_wine_session() {
  require_programs Xvfb xdotool wine wineboot wineserver import convert xdpyinfo
  if [ ! -s "$exe" ]; then
    command -v x86_64-w64-mingw32-g++ >/dev/null || skip "no cross compiler, so no $exe to run"
    fail "$exe does not exist (the windows_cross_build test builds it)"
  fi
  demo_command=(wine "$exe")
  begin_session /tmp/ombrevalisse-wine.XXXXXX
  sound_started=""
  # A process's time limit runs to the end of the second in which it falls.
  exit_limits_in_whole_seconds=yes
}

# Wine's own processes go before the audio server and the display.
stop_session_extras() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
}

# The display, then a fresh Wine prefix on it.
platform_start_display() {
  start_display 1280x720x24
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

# The presentation's picture: the screen's top-left 640 x 480.
platform_frame_shot() { screenshot "$1" root 640 480 >/dev/null; }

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

platform_launch() {
  start_demo
  launcher=$(wait_for_window '^Ombrevalisse/Quarzel$' 60) || fail "the launcher window did not appear"
  shot_until_still 30 launcher_shot launcher || fail "the launcher did not finish drawing"
  note "launcher window $launcher"
}

# The settings window at (200, 200), 300 x 360 outside, with its labels, lists and buttons.
platform_check_launcher() {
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

# Alt+F4 asks the window to close, which ends the process before anything else runs.
platform_close_launcher() {
  click "$scene_field"
  xdotool key alt+F4
}

platform_presentation_exists() { xdotool search --name 'Quarzel :: GO' >/dev/null 2>&1; }

# 640*480, "1x (None)" and the given sound block option (steps from 512x512), then a scene and
# "Offend!".
platform_start_run() {
  local block_key=$1 block_steps=$2 scene_steps=$3
  choose "$resolution_field" Down 6
  choose "$fsaa_field" Up 5
  [ "$block_steps" -gt 0 ] && choose "$sfx_field" "$block_key" "$block_steps"
  [ "$scene_steps" -gt 0 ] && choose "$scene_field" Down "$scene_steps"
  screenshot launcher_chosen "$launcher" >/dev/null
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" $offend_button click 1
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
platform_press_key() {
  xdotool mousemove --window "$presentation" 320 240
  xdotool windowfocus "$presentation" 2>/dev/null
  wait_until 5 has_focus || note "the presentation window did not report the focus"
  xdotool key "$1"
}

platform_click() {
  xdotool mousemove --window "$presentation" 320 240
  xdotool click "$1"
}

# WM_DESTROY sent to the presentation window by another Windows program (Wine keeps a window
# whose X window another X client destroyed, so the message is sent by a helper the cross
# build writes to test-helpers/, beside bin/).
platform_destroy_presentation() {
  local helper
  helper=$(dirname "$exe")/../test-helpers/send_window_message.exe
  [ -s "$helper" ] || fail "$helper does not exist (the cross build writes it)"
  wine "$helper" "$presentation_title" destroy >>"$out/helper.log" 2>&1 ||
    fail "could not send WM_DESTROY to the presentation window (see $out/helper.log)"
}
