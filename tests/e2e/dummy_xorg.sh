# Xorg on its dummy driver for the runs that change the display mode (Xvfb offers one mode
# only), sourced after e2e_environment.sh: a screen at 1280 x 720 that also offers 640 x 480,
# and xrandr's view of the mode. The session's cleanup ends the server as it ends Xvfb.

# Skips the run when Xorg, its dummy driver or xrandr is missing.
require_dummy_xorg() {
  require_programs Xorg xrandr
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "Xorg's dummy driver is not installed (xserver-xorg-video-dummy; scripts/setup-debian.sh installs it)"
}

# Starts the server and sets DISPLAY.
start_dummy_xorg() {
  cat >"$work/xorg.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750
  Modeline "640x480" 25.175 640 656 752 800 480 490 492 525
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x720" "640x480"
  EndSubSection
EndSection
CONF
  local i
  Xorg -noreset -nolisten tcp -config "$work/xorg.conf" -logfile "$out/xorg.log" -displayfd 3 \
    3>"$work/display" >"$out/xorg.out" 2>&1 &
  xvfb_pid=$!
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || skip "Xorg did not start here (see $out/xorg.log)"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xorg did not start (see $out/xorg.log)"
  export DISPLAY=:$(tr -d '\n' <"$work/display")
  note "Xorg's dummy screen on $DISPLAY"
}

# The first connected output's mode and place as xrandr reports it (e.g. 1280x720+0+0),
# and the screen's size; mode_is MODE holds when both are MODE.
output_mode() { xrandr 2>/dev/null | awk '$2 == "connected" { for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $i; exit } }'; }
screen_size() { xrandr 2>/dev/null | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }
mode_is() { [ "$(output_mode)" = "$1" ] && [ "$(screen_size)" = "${1%%+*}" ]; }
