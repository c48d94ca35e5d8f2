// Song data readers and the tempo map.
//
// The song is a list of binary16 words in the iSequence texture, two words
// per RGBA8 texel: an even word in the texel's red (low byte) and green (high
// byte), an odd word in its blue and alpha. Fields are laid out one after the
// other, each a run of entries; the readers below take an entry index.

const int NTRK = 10;   // tracks
const int NMOD = 201;  // modules
const int NPTN = 16;   // patterns
const int NNOT = 280;  // notes
const int NDRM = 48;   // drum numbers

// Word `off` of the song data as an integer-valued float.
float rshort(in float off)
{
    int word = int(off);
    int texel = word / 2;
    int width = int(iSequenceWidth);
    vec4 bytes = texelFetch(iSequence, ivec2(texel % width, texel / width), 0);
    vec2 data = (word % 2 == 0) ? bytes.rg : bytes.ba;
    return round(255. * data.x + 65280. * data.y);
}

// Word `off` decoded as an IEEE 754 binary16 number.
float rfloat(int off)
{
    float d = rshort(float(off));
    float sign = floor(d / 32768.);
    float exponent = floor(d * 9.765625e-4 - sign * 32.);
    float significand = d - sign * 32768. - exponent * 1024.;
    if (exponent == 0.)
        return mix(1., -1., sign) * 5.960464477539063e-08 * significand;
    return mix(1., -1., sign) * (1. + significand * 9.765625e-4) * exp2(exponent - 15.);
}

// Tracks: first module (one past the last at i + 1), voice, level, release,
// pre-start and a reserved slide value.
int trk_sep(int i) { return int(rfloat(i)); }
int trk_syn(int i) { return int(rfloat(i + 1 + NTRK)); }
float trk_norm(int i) { return rfloat(i + 1 + 2 * NTRK); }
float trk_rel(int i) { return rfloat(i + 1 + 3 * NTRK); }
float trk_pre(int i) { return rfloat(i + 1 + 4 * NTRK); }
float trk_slide(int i) { return rfloat(i + 1 + 5 * NTRK); }

// Modules: start and end bar, pattern, transposition in semitones.
float mod_on(int i) { return rfloat(i + 1 + 6 * NTRK); }
float mod_off(int i) { return rfloat(i + 1 + 6 * NTRK + NMOD); }
int mod_ptn(int i) { return int(rfloat(i + 1 + 6 * NTRK + 2 * NMOD)); }
float mod_transp(int i) { return rfloat(i + 1 + 6 * NTRK + 3 * NMOD); }

// Patterns: first note (one past the last at i + 1).
int ptn_sep(int i) { return int(rfloat(i + 1 + 6 * NTRK + 4 * NMOD)); }

// Notes: start and end in bars from the module start, pitch (or drum number),
// pan, velocity, a reserved slide value and a voice parameter.
const int NOTE_BASE = 2 + 6 * NTRK + 4 * NMOD + NPTN;
float note_on(int i) { return rfloat(i + NOTE_BASE); }
float note_off(int i) { return rfloat(i + NOTE_BASE + NNOT); }
float note_pitch(int i) { return rfloat(i + NOTE_BASE + 2 * NNOT); }
float note_pan(int i) { return rfloat(i + NOTE_BASE + 3 * NNOT); }
float note_vel(int i) { return rfloat(i + NOTE_BASE + 4 * NNOT); }
float note_slide(int i) { return rfloat(i + NOTE_BASE + 5 * NNOT); }
float note_aux(int i) { return rfloat(i + NOTE_BASE + 6 * NNOT); }

// Drums: release of drum number i, in bars.
float drum_rel(int i) { return rfloat(i + NOTE_BASE + 7 * NNOT); }

// Tempo map: segment k starts at bar pos_B[k] and second pos_t[k] and runs at
// pos_BPS[k] bars per second. The last entry marks the end of the song and
// is never searched, so this song plays its single segment throughout.
const int NTIME = 2;
const float pos_B[NTIME] = float[NTIME](0., 56.);
const float pos_t[NTIME] = float[NTIME](0., 98.8235);
const float pos_BPS[NTIME - 1] = float[NTIME - 1](.5667);
const float pos_SPB[NTIME - 1] = float[NTIME - 1](1.7646);

// Sets BPS, SPB and BT (the song position in bars) for a time in seconds.
void setTempo(float time)
{
    int segment = 0;
    for (int k = 0; k < NTIME - 2; ++k)
        if (time >= pos_t[k + 1])
            segment = k + 1;
    BPS = pos_BPS[segment];
    SPB = pos_SPB[segment];
    BT = pos_B[segment] + (time - pos_t[segment]) * BPS;
}
