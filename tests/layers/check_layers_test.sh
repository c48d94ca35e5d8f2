#!/usr/bin/env bash
# The layer check against planted includes: a copy of the source folders passes it, and each
# include below, planted into one file of the copy, fails it with that file named; the
# allowed ones still pass.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  (cd "$repo" && cp -r host render audio gl base data "$work/tree/")
}

failures=0

fresh_copy
if ! "$check" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: the unchanged copy does not pass:"
  cat "$work/out"
  failures=$((failures + 1))
fi

# file to plant into | header it includes | should the check pass (1) or fail (0)
cases='gl/gl_api.cpp|data/song_data.h|0
audio/linux/audio_device_sdl.cpp|audio/win32/audio_device_waveout.h|0
audio/win32/audio_device_waveout.cpp|audio/linux/audio_device_sdl.h|0
render/loader.cpp|host/linux/presentation_sdl.h|0
audio/playback.cpp|audio/linux/audio_device_sdl.h|0
host/demo_entry.cpp|host/win32/launcher_win32.h|0
host/linux/main_linux.cpp|audio/win32/audio_device_waveout.h|0
host/win32/main_win32.cpp|host/linux/launcher_gtk.h|0
host/web/main_web.cpp|audio/linux/audio_device_sdl.h|0
audio/web/audio_device_web.cpp|host/web/animation_frame_web.h|0
host/web/main_web.cpp|audio/web/audio_device_web.h|1
base/run_settings.cpp|gl/gl_api.h|0
data/song_data.cpp|base/fatal_error.h|0
audio/playback.cpp|render/loader.h|0
render/loader.cpp|host/presentation.h|0
gl/shader_log.cpp|audio/sound_format.h|0
host/linux/main_linux.cpp|audio/linux/audio_device_sdl.h|1
host/win32/main_win32.cpp|audio/win32/audio_device_waveout.h|1
host/linux/presentation_sdl.cpp|host/presentation.h|1
audio/linux/audio_device_sdl.cpp|audio/playback.h|1
render/loader.cpp|audio/sound_renderer.h|1
gl/shader_log.cpp|base/debug_log.h|1
render/loader.cpp|embedded_shaders.h|1'

while IFS='|' read -r file header passes; do
  fresh_copy
  printf '\n#include "%s"\n' "$header" >>"$work/tree/$file"
  if "$check" "$work/tree" >"$work/out" 2>&1; then passed=1; else passed=0; fi
  if [ "$passed" != "$passes" ]; then
    echo "FAIL: $file including $header: expected $([ "$passes" = 1 ] && echo pass || echo fail), got:"
    cat "$work/out"
    failures=$((failures + 1))
  elif [ "$passes" = 0 ] && ! grep -q "^$file:[0-9]*: .*\"$header\"" "$work/out"; then
    echo "FAIL: $file including $header failed without naming the include:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
done <<<"$cases"

# A source file in a folder the table does not know fails too.
fresh_copy
mkdir -p "$work/tree/audio/android"
echo '#include "audio/playback.h"' >"$work/tree/audio/android/audio_device_android.cpp"
if "$check" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: a file in audio/android/ (no row) passed"
  failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "Layer check: every planted include is judged by its row."
