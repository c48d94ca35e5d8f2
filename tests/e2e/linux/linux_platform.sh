# The Linux production's platform adapter for the end-to-end scenarios (see
# tests/e2e/e2e_scenarios.sh for what an adapter provides): the built program on a virtual X
# display with Mesa's GL, its GTK launcher driven with xdotool, keys sent to the focused
# presentation, screenshots of the whole screen.
#
# Sourced after tests/e2e/e2e_environment.sh by linux_e2e.sh, and by any other Linux run that
# wants the same launcher and presentation: set `exe`, `out` and `check`, then call
# `begin_linux_session`.

# Client positions (the launcher has no frame here): list arrows, the Mute box, the button.
resolution_arrow="265 22" fsaa_arrow="265 72" sfx_arrow="265 102" scene_arrow="265 132"
scene_field="160 132"
mute_box="22 50" offend_button="230 270"

# Exit code of a run whose display connection was lost (host/presentation.h).
display_lost_exit_code=3

# How the checks see this system: the run's 640 x 480 picture scaled onto the 1024 x 768
# screen as the presentation does; the recorder matches sound by correlation.
sound_match=correlated
frame_args=(--shown-as 1024x768)
loading_args=(--shown-as 1024x768 --up-to 0.76 --tolerance 0.01)
# A paused Fractal frame at a beat, scaled, came 0.041 from the production's frame 26 ms
# from where the sound stood (a frame of another scene: 0.34).
paused_frame_tolerance=0.05
# The Fractal part's ranges (see e2e_scenarios.sh): the lower bounds are tight, the upper
# ones leave a loaded machine's wall clock its seconds.
fractal_played_range="28 45"
killed_server_played_range="27 40"
# Without an audio server the start is read from the log and each key waits for the frame
# in flight (0.37 s a frame on 2 cores): a 2-core run measured 28.96 s. A pause that did not
# hold the clock would measure some 24 s.
silent_played_range="28 40"
seek_sound_decides=yes

begin_linux_session() {
  require_programs Xvfb xdotool import convert
  [ -x "$exe" ] || fail "$exe does not exist"
  demo_command=("$exe")
  begin_session /tmp/ombrevalisse-linux-e2e.XXXXXX
  unset SDL_AUDIODRIVER
  # GTK without accessibility bus or settings daemon.
  export NO_AT_BRIDGE=1 GDK_BACKEND=x11
}

# The screen is larger than the run's 640 x 480 and has no such mode: the presentation
# covers the whole screen with the picture scaled to 1024 x 768 (SCREEN gives another).
platform_start_display() { start_display "${1:-1024x768x24}"; }

# Screenshot of the whole screen (or of the launcher with "launcher") as PNG and raw RGB.
screenshot() {
  if [ "${2:-}" = launcher ]; then
    save_screenshot "$1" -window root -crop 300x360+200+200 +repage
  else
    save_screenshot "$1" -window root
  fi
}
platform_frame_shot() { screenshot "$1"; }

# The launcher as it shows, for waiting until it has settled after input.
launcher_shot() { screenshot "$1" launcher; }

# The launcher: the window titled exactly so; sets `launcher`.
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
    if ! demo_alive; then
      # With many runs' servers starting and ending side by side, a display that answered
      # once has been seen to take no client a moment later; the production then says at
      # once that there is no display. Such a display is replaced, once, and the production
      # started again on the new one.
      if [ -z "${display_replaced:-}" ] && [ -n "${display_screen:-}" ] && [ -n "$xvfb_pid" ] &&
        grep -q "no graphical display is available" "$out/demo.log"; then
        display_replaced=yes
        note "the production found no display at $DISPLAY; starting a new display and the production again"
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        start_display "$display_screen"
        start_demo
        continue
      fi
      fail "the process ended before its launcher appeared (see $out/demo.log)"
    fi
    sleep 0.2
  done
  fail "the launcher window did not appear"
}
platform_launch() {
  start_demo
  wait_for_launcher
}

# The presentation: the process's visible window of GEOMETRY (WxH), by default the one
# covering the screen; sets `presentation`.
wait_for_presentation() {
  local wanted=${1:-${presentation_geometry:-1024x768}} i id geometry
  for i in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      if [ "$geometry" = "$wanted" ]; then
        presentation=$id
        note "presentation window $presentation"
        return
      fi
    done
    demo_alive || fail "the process ended before its presentation appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "no $wanted presentation window after Offend!"
}

platform_presentation_exists() { xdotool search --name '^:: Quarzel :: GO - MAKE A DEMO ::$' >/dev/null 2>&1; }

# The Mute box's square, 16 x 16 pixels at client (14, 42) of the launcher at (200, 200).
mute_square_shot() { save_screenshot "$1" -window root -crop 16x16+214+242 +repage; }
mute_square() {
  xdotool mousemove --window "$launcher" 60 330  # off the box, so it shows no hover shade
  shot_until_still 10 mute_square_shot "$1" || fail "the Mute box did not settle"
}

# A click, then the launcher's redraw.
settle_launcher() { shot_until_still 10 launcher_shot settled || fail "the launcher did not settle after input"; }
click() { xdotool mousemove --window "$launcher" $1 click 1; settle_launcher; }

# Opens a list and moves its selection with the arrow keys, then takes it with Return.
choose() {
  local arrow=$1 key=$2 count=$3 i
  # The keys go to the list only once it shows: on a busy machine its popup can come after
  # the window has settled, and a Return the window gets presses its default button.
  launcher_shot list_closed >/dev/null
  xdotool mousemove --window "$launcher" $arrow click 1
  shot_until_changed_from 10 launcher_shot list_open list_closed || fail "the list at $arrow did not open"
  settle_launcher
  for i in $(seq "$count"); do xdotool key "$key"; done
  xdotool key Return
  settle_launcher
}

platform_check_launcher() {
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

# The window manager's close request, as the title bar's close button sends it.
platform_close_launcher() { "$check" close-window --window "$launcher" || fail "could not ask the launcher to close"; }

# 640*480 (or the resolution `resolution_steps` down from 1280*720), "1x (None)", the sound
# block option and the scene, then "Offend!". With type_into_scene=yes, text typed into the
# Scene list's field leaves no item selected: the scene stays as chosen.
platform_start_run() {
  local block_key=$1 block_steps=$2 scene_steps=$3
  [ "${resolution_steps:-6}" -gt 0 ] && choose "$resolution_arrow" Down "${resolution_steps:-6}"
  choose "$fsaa_arrow" Up 5
  [ "$block_steps" -gt 0 ] && choose "$sfx_arrow" "$block_key" "$block_steps"
  [ "$scene_steps" -gt 0 ] && choose "$scene_arrow" Down "$scene_steps"
  [ "${type_into_scene:-}" = yes ] && { click "$scene_field"; xdotool type "Fr"; settle_launcher; }
  screenshot launcher_chosen launcher
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" $offend_button click 1
  note "pressed Offend!"
  wait_for_presentation
  xdotool search --name '^Ombrevalisse/Quarzel$' >/dev/null 2>&1 && fail "the launcher is still open after Offend!"
  # Keys go to the focused window, as they do from a viewer's keyboard.
  xdotool mousemove --window "$presentation" 320 240
  xdotool windowfocus "$presentation" 2>/dev/null
}

platform_press_key() { xdotool key "$1"; }
platform_click() { xdotool click "$1"; }
platform_destroy_presentation() { xdotool windowclose "$presentation" || fail "could not destroy the presentation window"; }

# The notice that the production plays silently comes from the last loading step, so its
# time marks the start of playback.
platform_wait_for_silent_start() {
  local i
  started=""
  for i in $(seq 6000); do
    if grep -q "plays silently" "$out/demo.log"; then
      started=$(now)
      return
    fi
    demo_alive || fail "the process ended before loading did (see $out/demo.log)"
    sleep 0.1
  done
  fail "the run did not report within 10 minutes that it plays silently"
}
