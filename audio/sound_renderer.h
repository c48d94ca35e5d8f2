// The GPU sound renderer: draws the synthesizer over a square SoundTarget once per block of
// stereo frames, reads each block back into the SampleBuffer and turns the synthesizer's
// excess-32768 words into signed 16-bit PCM (or silence when muted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound_block_shape.h"
#include "audio/sound_format.h"
#include "audio/synth_program_source.h"
#include "gl/gl_api.h"

// Turns `wordCount` words from the synthesizer into signed PCM in place: each word w becomes
// (w + 0x8000) mod 0x10000, or 0 when `mute` is set.
void convertSynthWords(uint16_t* words, size_t wordCount, bool mute);

// Allocates `frameCount` zero-filled stereo frames; ends the process through fatalError
// when the memory cannot be had.
uint16_t* allocateSampleBuffer(size_t frameCount);

// Uploads the SongData texture, creates the SoundTarget of the run's block size, allocates
// the SampleBuffer, compiles and links the synthesizer and adds 0.025 to the loading
// progress.
void setUpSoundRenderer();

// The same with another synthesizer text (tools and tests that probe the renderer).
void setUpSoundRendererWithSource(const char* synthSource);

// The two halves of that: the synthesizer compiled and linked (on whichever context is
// current, which may be one sharing the renderer's objects on another thread; a failure goes
// to the debug log and the program is returned either way), then the set-up with it.
GLuint compileAndLinkSynthesizer(const char* synthSource);
void setUpSoundRendererWithProgram(GLuint synthProgram);

// The set-up with the synthesizer's two parts (SynthesizerPart::SynthTracks and DrumsAndMix,
// linked): every band of a block is drawn by the first into a float target of the synth
// tracks' sums, then by the second, which reads them, into the block's words. The words are
// those of the whole synthesizer.
void setUpSoundRendererWithParts(GLuint synthTracks, GLuint drumsAndMix);

// Renders block `block` (0 .. soundBlockCount() - 1) into its frames of the SampleBuffer,
// converts them and adds 0.5 / soundBlockCount() to the loading progress. With Mute set
// nothing is drawn: the block's frames are set to silence and the progress still rises.
void renderSoundBlock(int block);

// The same for blocks firstBlock .. firstBlock + blockCount - 1 (those of them inside the
// buffer), drawn soundBlocksPerDraw() at a time; every block's words are those it has
// rendered alone.
void renderSoundBlocks(int firstBlock, int blockCount);

// Blocks drawn at once: small blocks are drawn as a span of blocks one above the other in
// a taller target, which keeps the rasterizer's threads busy. 1 before set-up.
int soundBlocksPerDraw();

// renderSoundBlocks in two halves, for a span of 1 .. soundBlocksPerDraw() blocks, so that
// it can be drawn in bands of rows with other work between them: draws rows firstRow ..
// firstRow + rowCount - 1 of the span (its blockCount * soundBlockShape().rows rows, the
// first block's at the bottom; a scissor over them; nothing when muted), then, once every
// row is drawn, finishSoundBlocks reads the span back, converts it and adds its progress.
// The words are the same as from one draw of each block.
void drawSoundBlocksRows(int firstBlock, int blockCount, int firstRow, int rowCount);
void finishSoundBlocks(int firstBlock, int blockCount);

// The two halves for one block.
void drawSoundBlockRows(int block, int firstRow, int rowCount);
void finishSoundBlock(int block);

// Block `block` synthesized again, muted run or not, its words returned and the SampleBuffer
// left as it was (a probe that sets one block of this renderer beside another's); the loading
// progress steps as for renderSoundBlock. Empty before set-up or for a block outside the buffer.
std::vector<int16_t> synthesizeBlockAside(int block);

// The shape of the set-up block size (its target's rows, the block count, the frames); empty
// before set-up.
const SoundBlockShape& soundBlockShape();

// Draws the linked synthesizer once over one pixel on the calling thread's context (one
// sharing the renderer's objects, on another thread), with the state the run's first block
// has (a target, the song and the note lists in objects of that context's own, of the same
// formats and sizes), so that the driver builds its machine code there. Needs no set-up;
// touches nothing of the renderer's. A part is drawn into the target its draws have (the
// first part's float target; the second part reading one).
void warmUpSynthesizerHere(GLuint synthProgram, SynthesizerPart part = SynthesizerPart::Whole);

// Its block count and total frames; 0 before set-up.
int32_t soundBlockCount();
int32_t soundTotalFrames();

// The SampleBuffer: soundTotalFrames() interleaved stereo frames, signed 16-bit once their
// block has been rendered; null before set-up.
const int16_t* sampleBuffer();
