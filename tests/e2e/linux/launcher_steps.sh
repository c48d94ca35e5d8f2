# The launcher's steps shared by the smaller Linux runs, sourced after e2e_environment.sh:
# the platform adapter's launcher and presentation (wait_for_launcher, choose, click,
# wait_for_presentation GEOMETRY) and a small run's choices. Needs `out`, `demo_pid`
# (start_demo) and xdotool, import and convert.
source "$(dirname "${BASH_SOURCE[0]}")/linux_platform.sh"

# 640*480 (six steps down from the first resolution), "1x (None)", then "Offend!".
offend_small_run() {
  choose "$resolution_arrow" Down 6
  choose "$fsaa_arrow" Up 5
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" $offend_button click 1
  note "pressed Offend!"
}
