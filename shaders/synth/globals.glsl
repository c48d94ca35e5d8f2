#version 130
// Synthesizer: uniforms set by the sound renderer for every block, the
// shared constants, and the program globals that main and mainSynth set.

uniform float iBlockOffset;    // first stereo frame of the block in the sample buffer
uniform float iSampleRate;     // frames per second
uniform float iTexSize;        // side of the square block in pixels
uniform float iTargetWidth;    // width of the target the block is drawn into, in pixels
uniform sampler2D iSequence;   // the song data words, two per RGBA8 texel
uniform float iSequenceWidth;  // width of the song data texture in texels

const float PI = radians(180.);
const float TAU = 2. * PI;

float Tsample;  // sample period in seconds, set by main
float BPS;      // bars per second, set by mainSynth
float SPB;      // seconds per bar, set by mainSynth
float BT;       // current song position in bars, set by mainSynth
