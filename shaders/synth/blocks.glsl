// Synthesizer building blocks: waveforms with phases counted in cycles, a hash
// and two value noises, envelopes, wave shapers, an additive oscillator with a
// per-harmonic filter, a four-operator phase-modulation oscillator, a band-pass
// filtered sawtooth and a kick model. Everything here depends only on the
// constants and globals declared ahead of it (PI, TAU, Tsample).

// ---------------------------------------------------------------- basics

float clip(float a)
{
    return clamp(a, -1., 1.);
}

// Smoothstep of x from a to b; for a > b a falling step (1 at x <= b, 0 at x >= a).
float smstep(float a, float b, float x)
{
    float u = clamp((x - a) / (b - a), 0., 1.);
    return u * u * (3. - 2. * u);
}

// Soft unit step: 0 for x <= 0, 1 from x = 0.001 on.
float theta(float x)
{
    return smstep(0., 1e-3, x);
}

float _sin(float a)
{
    return sin(TAU * mod(a, 1.));
}

// _sin(a) for the tones' phases: the phase's offset from its nearest whole cycle, y in
// [-1/2, 1/2], is taken exactly, and sin(TAU y) = y (1/4 - y^2) G(y^2), whose factors hold its
// zeros at 0 and +-1/2 so that G is smooth and a polynomial of degree 4 in y^2 fits it: within
// 3e-7 of the built-in sine with no folding into a quarter cycle, and a fraction of its cost
// on a software rasterizer, where the voices' sines are most of the synthesis. Where a sine
// feeds a rounding (a sample-and-hold time) the built-in one stays, so that no held sample
// moves.
float sinCycles(float a)
{
    float y = a - round(a);
    float w = y * y;
    return y * (.25 - w) * (25.1327305 + w * (-64.8346786 + w * (67.0438995 + w * (-38.1231956 + w * 12.2333012))));
}

// sinCycles with G of degree 3: within 7e-6 of the built-in sine, for a sum of many
// harmonics whose errors stay well below a step of the output (the pad's).
float sinCyclesCoarse(float a)
{
    float y = a - round(a);
    float w = y * y;
    return y * (.25 - w) * (25.1321697 + w * (-64.7927399 + w * (66.2388763 + w * -32.6091652)));
}

// Sine of phase a (cycles) shifted by p radians.
float _sin_(float a, float p)
{
    return sin(TAU * mod(a, 1.) + p);
}

// Pulse wave: -1 then +1 within each cycle, switching at phase (1 - pwm)/2.
float _sq_(float a, float pwm)
{
    return sign(2. * fract(a) - 1. + pwm);
}

// Triangle: +1 at phase 0, -1 at phase 0.5.
float _tri(float a)
{
    return 4. * abs(fract(a) - .5) - 1.;
}

// Frequency in Hz of a pitch given in semitones above C1.
float freqC1(float note)
{
    return 32.7 * exp2(note / 12.);
}

// (-1)^n
float minus1hochN(int n)
{
    return 1. - 2. * float(n % 2);
}

// Hash of x in [0, 1).
float pseudorandom(float x)
{
    return fract(sin(dot(vec2(x), vec2(12.9898, 78.233))) * 43758.5453);
}

// Linear ramp of a*x + b, clamped to 0..1, from y0 to y1.
float linmix(float x, float a, float b, float y0, float y1)
{
    return mix(y0, y1, clamp(a * x + b, 0., 1.));
}

// Soft clipper; its magnitude stays below 0.99903.
float s_atan(float a)
{
    return .636 * atan(a);
}

// ---------------------------------------------------------------- phase and noise

// Phase in cycles of a tone gliding linearly from f0 to f1 Hz during the
// first t1 seconds and staying at f1 afterwards.
float drop_phase(float time, float t1, float f0, float f1)
{
    float t = min(time, t1);
    float phi = f0 * t + .5 * (f1 - f0) / t1 * t * t;
    if (time > t1)
        phi += f1 * (time - t1);
    return phi;
}

// High-passed hash noise: the hash at t against its neighbours one sample
// before and fac1, fac2 samples after.
float metalnoise(float t, float fac1, float fac2)
{
    return .666 * pseudorandom(t) - 1.333 * pseudorandom(t - Tsample)
         + .333 * (pseudorandom(t + fac1 * Tsample) + pseudorandom(t + fac2 * Tsample));
}

// Value noise with fq points per second: the hashes of the grid times k/fq,
// blended between neighbours by a smoothstep.
float lpnoise(float t, float fq)
{
    float tScaled = t * fq;
    float tt = fract(tScaled);
    float tn = tScaled - tt;
    return mix(pseudorandom(floor(tn) / fq), pseudorandom(floor(tn + 1.) / fq), smstep(0., 1., tt));
}

// Slowly wandering phase offset that smears a tone like a short reverb.
float reverb_phase(float t, float amt)
{
    return amt * (lpnoise(t, 100.) + .2 * lpnoise(t, 550.) + .1 * lpnoise(t, 1050.) * exp(-5. * t));
}

// ---------------------------------------------------------------- envelopes

// Attack, hold, decay, sustain and release over a note of length L; the
// first segment whose test holds decides.
float env_AHDSR(float x, float L, float A, float H, float D, float S, float R)
{
    if (x < A)
        return x / A;
    if (x < A + H)
        return 1.;
    if (x < A + H + D)
        return 1. - (1. - S) * (x - H - A) / D;
    if (x <= L - R)
        return S;
    if (x <= L)
        return S * (L - x) / R;
    return 0.;
}

// Rises over the first 0.001, holds 1 until length, falls to 0 at length + release.
float env_limit_length(float x, float length, float release)
{
    return clamp(1000. * x, 0., 1.) * clamp(1. - (x - length) / release, 0., 1.);
}

// Fixed envelopes of a time in seconds, used by the closed hi-hat.
float _HHClENV0(float t)
{
    if (t <= .004)
        return linmix(t, 250., 0., 0., 1.);
    if (t <= .032)
        return linmix(t, 35.7143, -.1429, 1., 0.);
    return 0.;
}

float _HHClENV1(float t)
{
    if (t <= .009)
        return linmix(t, 111.1111, 0., 0., 1.);
    if (t <= .06)
        return linmix(t, 19.6078, -.1765, 1., 0.);
    return 0.;
}

float _HHClENV2(float t)
{
    if (t <= .15)
        return linmix(t, 6.6667, 0., 6000., 1000.);
    if (t <= .4)
        return linmix(t, 4., -.6, 1000., 200.);
    return 200.;
}

float _HHClENV3(float t)
{
    if (t <= .18)
        return linmix(t, 5.5556, 0., 4.123, 4.04);
    return 4.04;
}

// ---------------------------------------------------------------- shapers

// Piecewise wave shaper blended with the input by amt; inputs beyond +-1 are
// clipped hard to the input's sign.
float waveshape(float s, float amt, float A, float B, float C, float D, float E)
{
    float m = sign(s);
    float a = abs(s);
    if (a > 1.)
        return m;
    float w;
    if (a < A)
        w = B * smstep(0., A, a);
    else if (a < C)
        w = C + (B - C) * smstep(C, A, a);
    else if (a <= D)
        w = a;
    else
    {
        float u = (a - D) / (1. - D);
        w = D + (E - D) * 1.5 * u * (1. - .33 * u * u);
    }
    return m * mix(a, w, amt);
}

// Blend of x with a cosine fold of it.
float sinshape(float x, float amt, float parts)
{
    return (1. - amt) * x + amt * sign(x) * .5 * (1. - cos(parts * PI * x));
}

// ---------------------------------------------------------------- additive oscillator

// Weight of harmonic N in a sawtooth-like spectrum.
float comp_SAW(int N, float inv_N, float PW)
{
    return inv_N * (1. - _sin(float(N) * PW));
}

// Weight of harmonic N in a triangle-like spectrum.
float comp_TRI(int N, float inv_N, float PW)
{
    if (N % 2 == 0)
        return .1 * inv_N * _sin(float(N) * PW);
    return inv_N * inv_N * (1. - _sin(float(N) * PW));
}

// Weight of harmonic N in a square-like spectrum; the sine term is cos(pi N PW).
float comp_SQU(int N, float inv_N, float PW)
{
    return inv_N * (minus1hochN(N) * _sin(.5 * float(N) * PW + .25) - 1.);
}

// Sum of the harmonics of f at time t, each sounding twice (the second copy
// detuned by 1 + DET), weighted by a triangle/sawtooth (MIX < 0) or
// triangle/square (0 <= MIX < 1) spectrum and by a low-pass of order
// NDECAY/2 at CO Hz with a Gaussian resonance of height RES and width RES_Q*f.
// Harmonics start above LOWCUT Hz; the cut-off does not follow the key
// (keyF is accepted for the caller's parameter list and not used).
float MADD(float t, float f, float p0, int NMAX, int NINC, float MIX, float CO, float NDECAY,
           float RES, float RES_Q, float DET, float PW, float LOWCUT, int keyF)
{
    float ret = 0.;
    float INR = f / CO;
    float IRESQ = 1. / (RES_Q * f);
    float p = f * t;
    for (int N = 1 + int(LOWCUT / f - .001); N <= NMAX; N += NINC)
    {
        float inv_N = 1. / float(N);
        float comp_mix;
        if (MIX < 0.)
            comp_mix = (MIX + 1.) * comp_TRI(N, inv_N, PW) - MIX * comp_SAW(N, inv_N, PW);
        else
            comp_mix = (1. - MIX) * comp_TRI(N, inv_N, PW) + MIX * comp_SQU(N, inv_N, PW);
        if (abs(comp_mix) < 1e-6)
            continue;
        float fN = float(N);
        float resonance = (fN * f - CO) * IRESQ;
        float filter_N = pow(1. + pow(fN * INR, NDECAY), -.5) + RES * exp(-resonance * resonance);
        ret += comp_mix * filter_N * (_sin_(fN * p, p0) + _sin_(fN * p * (1. + DET), p0));
    }
    return s_atan(ret);
}

// ---------------------------------------------------------------- phase modulation

// Self-modulation of one operator.
float QFM_FB(float PH, float FB)
{
    return abs(FB) * .8 * _sin(PH + .35 * _sin(PH));
}

// Four operators with phases FRk*f*t + phase (cycles), levels LVk and
// feedback FBk. Algorithm 3: 3 -> 2, 4 + 2 -> 1, all four sound.
// Algorithm 9: 4 -> 1, operators 1 and 4 sound. Any other algorithm sounds
// all four operators without modulation.
float QFM(float t, float f, float phase, float LV1, float LV2, float LV3, float LV4,
          float FR1, float FR2, float FR3, float FR4, float FB1, float FB2, float FB3, float FB4,
          float ALGO)
{
    int iALGO = int(ALGO);
    float PH1 = FR1 * f * t + phase;
    float PH4 = FR4 * f * t + phase;
    float OP4 = LV4 * _sin(PH4 + QFM_FB(PH4, FB4));
    if (iALGO == 9)
    {
        float OP1 = LV1 * sinCycles(PH1 + QFM_FB(PH1, FB1) + OP4);
        return s_atan(OP1 + OP4);
    }
    float PH2 = FR2 * f * t + phase;
    float PH3 = FR3 * f * t + phase;
    float OP3 = LV3 * _sin(PH3 + QFM_FB(PH3, FB3));
    if (iALGO == 3)
    {
        float OP2 = LV2 * _sin(PH2 + QFM_FB(PH2, FB2) + OP3);
        float OP1 = LV1 * sinCycles(PH1 + QFM_FB(PH1, FB1) + OP4 + OP2);
        return s_atan(OP1 + OP2 + OP3 + OP4);
    }
    float OP2 = LV2 * _sin(PH2 + QFM_FB(PH2, FB2));
    float OP1 = LV1 * _sin(PH1 + QFM_FB(PH1, FB1));
    return s_atan(OP1 + OP2 + OP3 + OP4);
}

// ---------------------------------------------------------------- filtered sawtooth

// A naive sawtooth of frequency f through a windowed-sinc band-pass of M - 1
// taps between fcenter - bw and fcenter + bw Hz, taken at the sample instants
// before time. tL and vel are accepted for the caller's parameter list.
float bandpassBPsaw01(float time, float f, float tL, float vel, float fcenter, float bw, float M)
{
    float facM = 2. * PI / M;
    float facL = max(2. * PI * Tsample * (fcenter - bw), 0.);
    float facH = min(2. * PI * Tsample * (fcenter + bw), PI);
    M -= 1.;
    int taps = int(M);
    float y = 0.;
    for (int m = 1; m <= taps; ++m)
    {
        float fm = float(m);
        float mm = fm - .5 * M;
        float w = .42 - .5 * cos(mm * facM) - .08 * cos(2. * mm * facM);
        float h = (sin(mm * facH) - sin(mm * facL)) / (PI * mm);
        y += w * h * (2. * fract(f * (time - fm * Tsample)) - 1.);
    }
    return s_atan(M * M * y);
}

// The same filter's coefficients for a voice that runs it many times over one band: the
// window-times-sinc coefficient of every tap depends only on the band (and M), so
// bandpassBPsaw01Window computes them once into bpsawCoefficients, and the voice runs its
// sawtooths through them (bandpassSawTaps in voices.glsl). Fixed to the song's M = 252
// (251 taps). The sinc's expressions are bandpassBPsaw01's to the bit (the saturating
// voice is sensitive to its coefficients' last bits); the window's cosine comes from the
// polynomial sine, on the exact phase mm / M in cycles, and its cos(2 x) from cos(x), which
// moves a coefficient by about an ulp. Tap m's offset from the middle is mm = m - 125.5,
// and taps m and 251 - m lie at mm and -mm: the window is even and the sinc's sines and
// its divisor odd, so the two coefficients are the same words and are computed once.
// bpsawCoefficients holds those of taps 1 to 125 and then that of tap 251, which has no
// partner.
const float BPSAW_M = 252.;
const int BPSAW_TAPS = 251;
const int BPSAW_HALF = 125;
float bpsawCoefficients[BPSAW_HALF + 1];
float bpsawCoefficientSum;  // the sum of the coefficients of all 251 taps

// The coefficient of the tap at mm from the middle.
float bpsawCoefficient(float mm, float facM, float facL, float facH)
{
    // .42 - .5 cos(x) - .08 cos(2 x), with cos(2 x) = 2 cos(x)^2 - 1.
    float C = sinCycles(mm / BPSAW_M + .25);
    float w = .5 - .5 * C - .16 * C * C;
    float h = (sin(mm * facH) - sin(mm * facL)) / (PI * mm);
    return w * h;
}

// Fills bpsawCoefficients for the band if `needed` (a loop of no trips otherwise, so that a
// fragment whose notes of the voice are all silent does not pay for it).
void bandpassBPsaw01Window(float fcenter, float bw, bool needed)
{
    float M = BPSAW_M;
    float facM = 2. * PI / M;
    float facL = max(2. * PI * Tsample * (fcenter - bw), 0.);
    float facH = min(2. * PI * Tsample * (fcenter + bw), PI);
    M -= 1.;
    int count = needed ? BPSAW_HALF + 1 : 0;
    float sum = 0.;
    for (int i = 0; i < count; ++i)
    {
        int m = i < BPSAW_HALF ? i + 1 : BPSAW_TAPS;
        float c = bpsawCoefficient(float(m) - .5 * M, facM, facL, facH);
        bpsawCoefficients[i] = c;
        sum += i < BPSAW_HALF ? 2. * c : c;
    }
    if (needed)
        bpsawCoefficientSum = sum;
}

// ---------------------------------------------------------------- kick

// Two sines on a gliding tone, driven into a clip, held for `hold` seconds and
// then decaying, plus a copy whose phase the value noise disturbs. The sines feed no
// other phase, so they are the polynomial ones.
float protokick(float t, float f_start, float f_end, float fdecay, float hold, float decay,
                float drive, float detune, float rev_amount, float rev_hold, float rev_decay,
                float rev_drive)
{
    float phi = drop_phase(t, fdecay, f_start, f_end);
    float body = clamp(drive * .5 * (sinCycles(phi) + sinCycles((1. - detune) * phi)), -1., 1.)
               * exp(-max(t - hold, 0.) / decay);
    if (rev_amount == 0.)
        return body;
    float rev_phi = phi + reverb_phase(t, 1.);
    return body + rev_amount * clamp(rev_drive * .5 * (sinCycles(rev_phi) + sinCycles((1. - detune) * rev_phi)), -1., 1.)
                * exp(-max(t - rev_hold, 0.) / rev_decay);
}
