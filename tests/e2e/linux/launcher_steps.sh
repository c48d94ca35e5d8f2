# The launcher's steps shared by the smaller Linux runs, sourced after e2e_environment.sh:
# finding the launcher, choosing a small run and pressing "Offend!", finding the
# presentation. Needs `out`, `demo_pid` (start_demo) and xdotool, import and convert.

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
    demo_alive || fail "the process ended before its launcher appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "the launcher window did not appear"
}

# The launcher at (200, 200), 300 x 360, as it shows (no window manager frames it).
launcher_shot() { save_screenshot "$1" -window root -crop 300x360+200+200 +repage; }
settle_launcher() { shot_until_still 10 launcher_shot settled || fail "the launcher did not settle after input"; }
click() { xdotool mousemove --window "$launcher" $1 click 1; settle_launcher; }

# Opens the list whose arrow is at ARROW, moves its selection COUNT times with KEY and
# takes it with Return.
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

# 640*480 (six steps down from the first resolution), "1x (None)", then "Offend!".
offend_small_run() {
  choose "265 22" Down 6
  choose "265 72" Up 5
  # No settling after "Offend!": the loading screen that comes in the launcher's place moves.
  xdotool mousemove --window "$launcher" 230 270 click 1
  note "pressed Offend!"
}

# The presentation: the process's visible window of GEOMETRY (WxH); sets `presentation`.
wait_for_presentation() {
  local geometry=$1 i id shown
  for i in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null); do
      shown=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      if [ "$shown" = "$geometry" ]; then
        presentation=$id
        note "presentation window $presentation"
        return
      fi
    done
    demo_alive || fail "the process ended before its presentation appeared (see $out/demo.log)"
    sleep 0.2
  done
  fail "no $geometry presentation window after Offend!"
}
