# The launcher steps the sound runs share, for scripts that source e2e_environment.sh first:
# the platform adapter's screenshots and launcher steps (through launcher_steps.sh), and a
# small run (640 x 480, "1x (None)", the second sound block size) of a chosen scene.
source "$(dirname "${BASH_SOURCE[0]}")/launcher_steps.sh"

# 640*480, "1x (None)", the second sound block size and the scene SCENE_STEPS down from the
# first (1 Vortex Scene from 28.2 s, 2 Fractal from 70 s), then "Offend!".
start_small_run() {
  local scene_steps=$1
  choose "$resolution_arrow" Down 6
  choose "$fsaa_arrow" Up 5
  choose "$sfx_arrow" Down 1
  choose "$scene_arrow" Down "$scene_steps"
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" $offend_button click 1
  note "pressed Offend!"
}

# The presentation (the process's visible window covering the 1024 x 768 screen) takes the
# focus, so that keys reach it as they do from a viewer's keyboard.
focus_presentation() {
  wait_for_presentation 1024x768
  xdotool mousemove --window "$presentation" 320 240
  xdotool windowfocus "$presentation" 2>/dev/null
}
