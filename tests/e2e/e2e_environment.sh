# The session shared by the end-to-end runs, sourced by each target system's script: a
# virtual X display, a fresh home and runtime directory, a PulseAudio daemon on a null sink
# whose monitor records what played (or no audio server at all), the production's process
# with its waits and deadlines, screenshots, and cleanup of all of it on exit.
#
# The sourcing script sets `out` (where screenshots, the recording and logs stay), `check`
# (the e2e_check tool) and `demo_command` (an array: how to start the production), and may
# define `stop_session_extras` to end what it started itself; it runs before the audio
# server and the display are ended. Exit status of a run: 0 passed, 1 failed, 77 skipped.

skip() { echo "SKIPPED: $*"; exit 77; }
# Ends the run as failed; what the production printed comes after the reason, since it
# often says why (a stalled audio device, a shader that did not compile).
fail() {
  echo "FAILED: $*"
  if [ -n "${out:-}" ] && [ -s "$out/demo.log" ]; then
    echo "the production printed (last 20 lines of $out/demo.log):"
    tail -n 20 "$out/demo.log"
  fi
  exit 1
}
note() { echo "[$(date +%H:%M:%S)] $*"; }
now() { date +%s.%N; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Skips the run when one of the programs is not installed.
require_programs() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || skip "$program is not installed (scripts/setup-debian.sh installs it)"
  done
}

xvfb_pid="" pulse_pid="" recorder_pid="" demo_pid=""

cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  declare -F stop_session_extras >/dev/null && stop_session_extras
  [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# A fresh OUT_DIR and a private work directory (named from TEMPLATE, for mktemp) holding
# HOME and XDG_RUNTIME_DIR; both go when the script exits.
begin_session() {
  local template=$1
  rm -rf "$out"
  mkdir -p "$out"
  work=$(mktemp -d "$template")
  trap cleanup EXIT
  export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Audio clients never start a server of their own: a run without one stays without one.
  printf 'autospawn = no\n' >"$work/client.conf"
  export PULSE_CLIENTCONFIG=$work/client.conf
  unset PULSE_SERVER
  use_shader_cache
}

# Mesa's shader cache for the run. E2E_SHADER_CACHE names a folder shared by the runs of one
# build: a run started with E2E_COLD_START=yes empties it first, so it sees the cold start a
# viewer's first run sees (every program compiled during loading) and leaves the cache warm
# for the others, which then skip the compiles. Without E2E_SHADER_CACHE the run has a
# private, empty cache in its own folder (a cold start too). A caller that turned the cache
# off (MESA_SHADER_CACHE_DISABLE=true) keeps it off.
use_shader_cache() {
  if [ "${MESA_SHADER_CACHE_DISABLE:-}" = true ]; then
    unset MESA_SHADER_CACHE_DIR
    note "shader cache off"
  elif [ -n "${E2E_SHADER_CACHE:-}" ]; then
    [ "${E2E_COLD_START:-}" = yes ] && rm -rf "$E2E_SHADER_CACHE"
    export MESA_SHADER_CACHE_DIR=$E2E_SHADER_CACHE
    unset MESA_SHADER_CACHE_DISABLE
    note "shader cache $E2E_SHADER_CACHE ($([ "${E2E_COLD_START:-}" = yes ] && echo emptied: cold start || echo shared))"
  else
    export MESA_SHADER_CACHE_DIR=$out/mesa-shader-cache
    unset MESA_SHADER_CACHE_DISABLE
    note "shader cache private and empty: cold start"
  fi
  [ -n "${MESA_SHADER_CACHE_DIR:-}" ] && mkdir -p "$MESA_SHADER_CACHE_DIR"
  return 0
}

# Runs COMMAND... every 0.2 s until it succeeds; returns 1 when LIMIT seconds pass first.
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$(awk -v n="$(now)" -v l="$limit" 'BEGIN { printf "%.3f", n + l }')
  until "$@"; do
    awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' && return 1
    sleep 0.2
  done
}

# Takes screenshot NAME with SHOOT (a function given the name) until TEST... succeeds on it;
# returns 1 when LIMIT seconds pass first.
shot_until() {
  local limit=$1 shoot=$2 name=$3
  shift 3
  shot_and_test() { "$shoot" "$name" >/dev/null && "$@"; }
  wait_until "$limit" shot_and_test "$@"
}

# Screenshot NAME taken with SHOOT until two in a row are the same: what is shown has
# settled (a redraw after input, a pause that has reached the screen). Returns 1 when LIMIT
# seconds pass first.
shot_until_still() {
  local limit=$1 shoot=$2 name=$3
  "$shoot" "$name" >/dev/null
  cp "$out/$name.rgb" "$out/$name.previous.rgb"
  shot_same_as_previous() {
    "$shoot" "$name" >/dev/null || return 1
    cmp -s "$out/$name.rgb" "$out/$name.previous.rgb" && return 0
    cp "$out/$name.rgb" "$out/$name.previous.rgb"
    return 1
  }
  wait_until "$limit" shot_same_as_previous
}

# Screenshot NAME taken with SHOOT until it differs from screenshot OTHER (the picture moved
# on); returns 1 when LIMIT seconds pass first.
shot_until_changed_from() {
  local limit=$1 shoot=$2 name=$3 other=$4
  shot_differs() { ! same_picture "$name" "$other"; }
  shot_until "$limit" "$shoot" "$name" shot_differs
}

# Xvfb with one screen of SCREEN (WxHxDEPTH), answering xdpyinfo; sets DISPLAY.
start_display() {
  local screen=$1 attempt i
  display_screen=$screen
  command -v xdpyinfo >/dev/null || skip "xdpyinfo is not installed (x11-utils)"
  for attempt in 1 2 3; do
    # Xvfb picks a free display number itself and writes it to fd 3.
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >>"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for i in $(seq 100); do
      [ -s "$work/display" ] && break
      sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start (see $out/xvfb.log)"
    export DISPLAY=:$(tr -d '\n' <"$work/display")
    # The number written, the server must also answer there: with servers of other runs
    # starting and ending beside it, one run's display once took no connection at all (the
    # production then found "no graphical display"). Such a server is replaced.
    for i in $(seq 50); do
      xdpyinfo >/dev/null 2>&1 && { note "display $DISPLAY"; return; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    echo "display $DISPLAY does not answer (attempt $attempt)" >>"$out/xvfb.log"
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  done
  fail "no display that answers (see $out/xvfb.log)"
}

start_audio_server() {
  command -v pulseaudio >/dev/null || skip "pulseaudio is not installed"
  command -v parec >/dev/null || skip "parec is not installed (pulseaudio-utils)"
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=out" \
    --load=module-native-protocol-unix >"$out/pulseaudio.log" 2>&1 ||
    fail "pulseaudio did not start (see $out/pulseaudio.log)"
  local i
  for i in $(seq 50); do
    [ -s "$XDG_RUNTIME_DIR/pulse/pid" ] && break
    sleep 0.1
  done
  pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)
  [ -n "$pulse_pid" ] || fail "pulseaudio wrote no pid file"
  # With recorder_latency_msec set, the recording reaches its file in pieces that short.
  parec -d out.monitor --format=s16le --rate=44100 --channels=2 \
    ${recorder_latency_msec:+--latency-msec=$recorder_latency_msec} >"$out/recording.s16" 2>"$out/parec.log" &
  recorder_pid=$!
  note "audio server $pulse_pid recording its null sink"
}

stop_recording() {
  kill "$recorder_pid" 2>/dev/null
  wait "$recorder_pid" 2>/dev/null
  recorder_pid=""
}

start_demo() {
  "${demo_command[@]}" >"$out/demo.log" 2>&1 &
  demo_pid=$!
  note "started the production (pid $demo_pid)"
}

demo_alive() { [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; }

# Waits until the process ends or LIMIT seconds pass; sets demo_rc (124 on timeout). With
# exit_limits_in_whole_seconds=yes the clock is read in whole seconds, so the limit runs to
# the end of the second in which it falls.
wait_for_demo_exit() {
  local limit=$1 deadline
  if [ "${exit_limits_in_whole_seconds:-}" = yes ]; then
    deadline=$(($(date +%s) + limit))
  else
    deadline=$(awk -v n="$(now)" -v l="$limit" 'BEGIN { printf "%.3f", n + l }')
  fi
  while kill -0 "$demo_pid" 2>/dev/null; do
    if [ "${exit_limits_in_whole_seconds:-}" = yes ]; then
      [ "$(date +%s)" -gt "$deadline" ] && { demo_rc=124; return; }
    elif awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }'; then
      demo_rc=124
      return
    fi
    sleep 0.2
  done
  wait "$demo_pid"
  demo_rc=$?
  demo_pid=""
}

# Waits for the first sound at the audio server, as `e2e_check onset --match MATCH` finds
# it; sets sound_started.
wait_for_sound() {
  local match=$1 i
  sound_started=""
  for i in $(seq 1200); do
    if "$check" onset --recording "$out/recording.s16" --match "$match" >/dev/null 2>&1; then
      sound_started=$(now)
      note "the sound started"
      return
    fi
    demo_alive || fail "the process ended before the sound started (see $out/demo.log)"
    sleep 0.5
  done
  fail "no sound reached the audio server within 10 minutes"
}

# Waits until the audio server has recorded SECONDS more of sound than when it was called
# (44100 frames of 4 bytes each a second), so that a check of what followed has enough of it.
wait_for_recorded_seconds() {
  local seconds=$1 from i
  from=$(stat -c %s "$out/recording.s16")
  for i in $(seq 1200); do
    [ "$(stat -c %s "$out/recording.s16")" -ge $((from + seconds * 44100 * 4)) ] && return
    demo_alive || fail "the process ended while its sound was being recorded (see $out/demo.log)"
    sleep 0.25
  done
  fail "the audio server did not record $seconds s of sound within five minutes"
}

# Screenshot NAME taken by `import IMPORT_ARGUMENTS...`, kept as PNG and as raw RGB. While
# the audio server records, grab_recorded_before and grab_recorded_after hold the recording's
# size just before and just after the grab: what had played when the picture was read lies
# between them (the conversion after it, slow on a loaded machine, is not counted).
save_screenshot() {
  local name=$1 recording=$out/recording.s16
  shift
  grab_recorded_before=$(stat -c %s "$recording" 2>/dev/null || echo 0)
  import "$@" "$out/$name.png"
  grab_recorded_after=$(stat -c %s "$recording" 2>/dev/null || echo 0)
  convert "$out/$name.png" -depth 8 "rgb:$out/$name.rgb"
}

same_picture() { cmp -s "$out/$1.rgb" "$out/$2.rgb"; }

# The number of playback streams the audio server holds.
audio_streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }

# Waits up to LIMIT seconds for the audio server to hold COUNT playback streams; sets
# streams_left to the count last seen.
wait_for_audio_streams() {
  local count=$1 limit=$2 i
  for i in $(seq $((limit * 5))); do
    streams_left=$(audio_streams)
    [ "$streams_left" -eq "$count" ] && return 0
    sleep 0.2
  done
  return 1
}

# Kills the audio server (as a crash would) and waits until it is gone.
kill_audio_server() {
  local i
  kill -KILL "$pulse_pid" 2>/dev/null || fail "the audio server $pulse_pid was not running"
  for i in $(seq 100); do
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pulse_pid" 2>/dev/null && fail "the audio server $pulse_pid did not end"
  pulse_pid=""
  stop_recording
  note "killed the audio server"
}

# Seconds of sound in the finished recording from its first sound on (as `e2e_check onset
# --match MATCH` finds it).
seconds_recorded_since_first_sound() {
  "$check" onset --recording "$out/recording.s16" --match "$1" |
    awk '/first sound at frame/ { printf "%.2f", $2 - $NF / 44100; found = 1 } END { exit !found }'
}

# Seconds a reference soundtrack must cover to hold all that was played: what was recorded
# since the first sound (as `e2e_check onset --match MATCH` finds it; a pause makes it more
# than was played) and one more, at least MINIMUM. On a loaded machine the first frame, and
# so the pause, can come long after the sound started.
reference_seconds() {
  local match=$1 minimum=$2 recorded
  recorded=$(seconds_recorded_since_first_sound "$match") || recorded=0
  awk -v r="$recorded" -v m="$minimum" 'BEGIN { printf "%.2f", (r + 1 > m) ? r + 1 : m }'
}

# Waits up to LIMIT seconds for the picture to differ from the screenshot NAME, taking a
# new one every second as `SHOT NAME_later ARGUMENTS...` does; returns 1 if it never does.
wait_for_picture_change() {
  local limit=$1 name=$2 shot=$3 i
  shift 3
  for i in $(seq "$limit"); do
    "$shot" "${name}_later" "$@" >/dev/null
    same_picture "$name" "${name}_later" || return 0
    sleep 1
  done
  return 1
}
