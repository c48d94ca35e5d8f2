#!/usr/bin/env bash
# Records the synthesizer's golden blocks (tests/gl/synth_golden/block_N.s16): the song
# rendered at block 128 by the built tool, and from it the words of the blocks the golden
# test compares (38, 59, 114 and 190), raw little-endian stereo. Run it only when the sound
# is meant to change (new song data, a new voice), and say so in the commit.
#
#   scripts/record-synth-golden.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bin/ombrevalisse-render"
[[ -x $tool ]] || { echo "record-synth-golden: no $tool (build first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" soundtrack --block 128 --out "$work/song.wav"
mkdir -p tests/gl/synth_golden
# A block of 128 x 128 frames is 65536 bytes; the WAV header is 44 bytes.
for block in 38 59 114 190; do
  # tail reads all that head gives it: no early close, so no broken pipe under pipefail.
  head -c $((44 + (block + 1) * 65536)) "$work/song.wav" | tail -c 65536 > "tests/gl/synth_golden/block_$block.s16"
done
echo "record-synth-golden: blocks 38, 59, 114 and 190 written to tests/gl/synth_golden"
