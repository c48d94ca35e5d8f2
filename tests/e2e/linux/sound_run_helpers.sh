# The launcher steps the sound runs share, for scripts that source e2e_environment.sh first:
# screenshots of the screen or the launcher, and a small run (640 x 480,
# "1x (None)", the second sound block size) of a chosen scene.

screenshot() {
  if [ "${2:-}" = launcher ]; then
    save_screenshot "$1" -window root -crop 300x360+200+200 +repage
  else
    save_screenshot "$1" -window root
  fi
}
# Finding the launcher, its lists and clicks: the steps the smaller runs share.
source "$(dirname "${BASH_SOURCE[0]}")/launcher_steps.sh"

# 640*480, "1x (None)", the second sound block size and the scene SCENE_STEPS down from the
# first (1 Vortex Scene from 28.2 s, 2 Fractal from 70 s), then "Offend!".
start_small_run() {
  local scene_steps=$1
  choose "265 22" Down 6
  choose "265 72" Up 5
  choose "265 102" Down 1
  choose "265 132" Down "$scene_steps"
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" 230 270 click 1
  note "pressed Offend!"
}

# The presentation (the process's visible window covering the 1024 x 768 screen) takes the
# focus, so that keys reach it as they do from a viewer's keyboard.
focus_presentation() {
  local i id
  for i in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null); do
      if [ "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')" = 1024x768 ]; then
        presentation=$id
        xdotool mousemove --window "$presentation" 320 240
        xdotool windowfocus "$presentation" 2>/dev/null
        return
      fi
    done
    demo_alive || fail "the process ended before its presentation appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "no 1024x768 presentation window"
}
