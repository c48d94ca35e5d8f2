// Song voices: the seven synth voices and the drum kit. Each voice is evaluated
// once for the left channel at the note time _t and once for the right channel
// at _t2. Envelopes are functions of the note position Bprog (bars) and are the
// same in both channels, so they are computed once per note. A voice with echo
// taps evaluates its tone at the tap time (delay d bars earlier) and its per-tap
// envelopes at Bprog - d; taps whose weight is exactly zero are not evaluated.

// Time rounded to the nearest multiple of 1/rate seconds: a sample-and-hold at rate Hz.
float holdTime(float t, float rate)
{
    return floor(rate * t + .5) / rate;
}

// ---------------------------------------------------------------- synth 92: melody

// Operators 4 -> 1 of the melody at time t with the current level of operator 4.
float melodyOperators(float t, float f, float LV4)
{
    return QFM(t, f, 0., .00787 * 85., 0., 0., LV4, .999, 0., 0., 2.,
               .00787 * 10., 0., 0., .00787 * 38., 9.);
}

// The melody tone plus a copy 0.2 ms late whose delay a slow sine sweeps (a flanger).
float melodyFlanger(float t, float f, float LV4)
{
    float late = t - .0002 * (1. + 2.1 * _sin(.8 * t));
    return melodyOperators(t, f, LV4) + melodyOperators(late, f, LV4);
}

void synthVoice92(float f, float vel, float Bprog, float L, float rel, float _t, float _t2,
                  out float voiceL, out float voiceR)
{
    const float delays[4] = float[4](0., .243, .486, .729);
    const float gains[4] = float[4](1., .19, .036, .0069);
    voiceL = 0.;
    voiceR = 0.;
    // The taps that sound now (a tap whose weight is exactly zero adds nothing), so that
    // the loop below runs only over them: a later tap has not begun and an earlier one may
    // have ended. A do-while, since the rasterizer runs a for loop's body once more, masked.
    int kLo = 4;
    int kHi = -1;
    for (int k = 0; k < 4; ++k)
    {
        float x = Bprog - delays[k];
        float weight = gains[k] * vel * env_AHDSR(x, L, .0001, .044, .163, .13, .129)
                     * env_limit_length(x, .5 * (L - rel), 1.);
        if (weight != 0.)
        {
            kLo = min(kLo, k);
            kHi = k;
        }
    }
    int k = kLo;
    if (k <= kHi) do
    {
        float x = Bprog - delays[k];
        float weight = gains[k] * vel * env_AHDSR(x, L, .0001, .044, .163, .13, .129)
                     * env_limit_length(x, .5 * (L - rel), 1.);
        if (weight == 0.)
            continue;
        float LV4 = .00787 * 120. * env_AHDSR(x, L, .0001, .244, .181, .003, 0.);
        float shift = SPB * delays[k];
        voiceL += weight * melodyFlanger(_t - shift, f, LV4);
        voiceR += weight * melodyFlanger(_t2 - shift, f, LV4);
    } while (++k <= kHi);
}

// Release curve of the melody: falls more slowly at first than the plain smoothstep.
float melodyEnvelope(float Bprog, float B, float Boff, float rel)
{
    return theta(Bprog) * pow(1. - smstep(Boff - rel, Boff, B), .3);
}

// ---------------------------------------------------------------- synth 6: chorus

// Three copies of a four-operator tone (algorithm 3), delayed by 0, 4 and 8 ms
// times a slow sine and then held at rate Hz.
float chorusOperators(float t, float f, float rate, float LV1, float LV2, float LV3, float LV4)
{
    float spread = 1. + 3. * _sin(.1 * t);
    float sum = 0.;
    for (int j = 0; j < 3; ++j)
    {
        float held = holdTime(t - .004 * float(j) * spread, rate);
        sum += QFM(held, f, 0., LV1, LV2, LV3, LV4, .5, 1., 1.001, 1.,
                   .00787 * 45., .00787 * 91., .00787 * 53., .00787 * 123., 3.);
    }
    return sum;
}

void synthVoice6(float f, float vel, float aux, float Bprog, float L, float _t, float _t2,
                 out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
    float level = env_AHDSR(Bprog, L, .068 * vel, .045, .098, .614, .035);
    if (level == 0.)
        return;
    // The velocity stretches the operators' attacks.
    float LV1 = .00787 * 53.;
    float LV2 = .00787 * 122. * env_AHDSR(Bprog, L, .247 * vel, .006, .165, .103, 0.);
    float LV3 = .00787 * 57. * env_AHDSR(Bprog, L, .041 * vel, .149, .14, .278, 0.);
    float LV4 = .00787 * 71. * env_AHDSR(Bprog, L, .119 * vel, .158, .245, .49, 0.);
    float rate = 11000. - 110. * aux;
    voiceL = level * chorusOperators(_t, f, rate, LV1, LV2, LV3, LV4);
    voiceR = level * chorusOperators(_t2, f, rate, LV1, LV2, LV3, LV4);
}

// ---------------------------------------------------------------- synth 23: chord pad

// The pad's additive oscillator, MADD(t, fs, 0., 32, 1, MIX, cutoff, 100., 5., 100., .001, 0.,
// 0., 0), for the left and the right time at once: each harmonic's weight (the spectrum of
// MIX < 0 with PW = 0, the low-pass of order 50 and the resonance) depends only on fs, MIX and
// the cut-off, so it is computed once for both channels. The order-100 power is six squarings
// and two products; the resonance exp(-r^2), whose r = (N fs - cutoff) / (100 fs) rises by
// d = 1/100 per harmonic, is carried from harmonic to harmonic by its ratio, which itself
// changes by exp(-2 d^2) each time.
void padHarmonics(float tL, float tR, float fs, float MIX, float cutoff, out float left, out float right)
{
    float INR = fs / cutoff;
    float IRESQ = 1. / (100. * fs);
    float d = fs * IRESQ;
    float r = (fs - cutoff) * IRESQ;
    float resonance = exp(-r * r);
    float ratio = exp(-(2. * r + d) * d);
    float ratioStep = exp(-2. * d * d);
    float pL = fs * tL;
    float pR = fs * tR;
    float sumL = 0.;
    float sumR = 0.;
    for (int N = 1; N <= 32; ++N)
    {
        float fN = float(N);
        float inv_N = 1. / fN;
        // (MIX + 1) times the triangle's weight (1/N^2 for odd N, 0 for even N) less MIX times
        // the sawtooth's (1/N).
        float comp_mix = (N % 2 == 0 ? 0. : (MIX + 1.) * (inv_N * inv_N)) - MIX * inv_N;
        float u = fN * INR;
        float u2 = u * u;
        float u4 = u2 * u2;
        float u8 = u4 * u4;
        float u16 = u8 * u8;
        float u32 = u16 * u16;
        float u100 = u32 * u32 * u32 * u4;
        float weight = comp_mix * (inversesqrt(1. + u100) + 5. * resonance);
        resonance *= ratio;
        ratio *= ratioStep;
        float aL = fN * pL;
        float aR = fN * pR;
        sumL += weight * (sinCyclesCoarse(aL) + sinCyclesCoarse(aL * (1. + .001)));
        sumR += weight * (sinCyclesCoarse(aR) + sinCyclesCoarse(aR * (1. + .001)));
    }
    left = s_atan(sumL);
    right = s_atan(sumR);
}

// One echo tap of the pad in both channels: 32 harmonics, low-passed at cutoff with a
// resonance, at f plus a soft-clipped stack of five partials. The first additive term is
// the same in both places and is computed once.
void padTap(float tL, float tR, float f, float MIX, float cutoff, out float tapL, out float tapR)
{
    float baseL, baseR, partL, partR;
    padHarmonics(tL, tR, f, MIX, cutoff, baseL, baseR);
    float stackL = baseL;
    float stackR = baseR;
    padHarmonics(tL, tR, 1.01 * f, MIX, cutoff, partL, partR);
    stackL += partL;
    stackR += partR;
    padHarmonics(tL, tR, 2.005 * f, MIX, cutoff, partL, partR);
    stackL += partL;
    stackR += partR;
    padHarmonics(tL, tR, 4.02 * f, MIX, cutoff, partL, partR);
    stackL += partL;
    stackR += partR;
    padHarmonics(tL, tR, .49 * f, MIX, cutoff, partL, partR);
    stackL += partL;
    stackR += partR;
    tapL = .3 * baseL + .5 * s_atan(stackL);
    tapR = .3 * baseR + .5 * s_atan(stackR);
}

void synthVoice23(float f, float Bprog, float Bproc, float L, float _t, float _t2,
                  out float voiceL, out float voiceR)
{
    const float delays[4] = float[4](0., .064, .128, .192);
    const float gains[4] = float[4](1., .38, .14, .055);
    voiceL = 0.;
    voiceR = 0.;
    float level = env_AHDSR(Bprog, L, .2, 0., .1, 1., .9);
    if (level == 0.)
        return;
    // From sawtooth towards triangle over the note.
    float MIX = -1. + .6 * Bproc;
    // A do-while, since the rasterizer runs a for loop's body once more, masked; a fragment
    // where the note is silent runs only one tap's body (masked).
    int taps = level == 0. ? 1 : 4;
    int k = 0;
    do
    {
        float x = Bprog - delays[k];
        // Opens by 600 Hz per bar, plus a slow sweep of up to 300 Hz.
        float cutoff = 100. + 600. * x + 300. * (.5 + .5 * _sin(.33 * x));
        float shift = SPB * delays[k];
        float tapL, tapR;
        padTap(_t - shift, _t2 - shift, f, MIX, cutoff, tapL, tapR);
        voiceL += gains[k] * tapL;
        voiceR += gains[k] * tapR;
    } while (++k < taps);
    voiceL *= level;
    voiceR *= level;
}

// ---------------------------------------------------------------- synth 108: bass

// A clipped triangle at 0.251 f and a triangle at 0.5 f whose phase the first bends.
float bassTone(float t, float f, float drive, float wobble, float depth)
{
    float A = clip(drive * _tri(.251 * f * t + .35 * wobble));
    return .25 * A + .76 * _tri(.5 * f * t + .4 + .15 * wobble + depth * A);
}

void synthVoice108(float f, float Bprog, float L, float _t, float _t2,
                   out float voiceL, out float voiceR)
{
    // 1 for the first 0.13 bars, then a steep drop onto the decay exp(-7 Bprog).
    float G = clamp(1. + (.13 - Bprog) / .01, exp(-7. * Bprog), 1.);
    // Between 6 and 10, two slow sweeps of the song position.
    float drive = 1. + 5. + 4. * (.5 + .5 * _sin(.2 * BT)) * (.5 + .5 * _sin(.21 * BT));
    float wobble = .5 + .5 * _sin(.5 * Bprog);
    float depth = .22 * env_AHDSR(Bprog, L, .025, 0., .1, .3, 0.);
    voiceL = G * bassTone(_t, f, drive, wobble, depth);
    voiceR = G * bassTone(_t2, f, drive, wobble, depth);
}

// ---------------------------------------------------------------- synth 118: second bass

// The second bass's additive oscillator, MADD(t, f, 0., 128, 1, .23, cutoff, 16., 0., 1.98,
// .023, PW, 0., 0), for the left and the right time at once: each harmonic's weight (the
// triangle/square spectrum of MIX = 0.23 and the low-pass of order 8; the resonance has no
// height) depends only on f, PW and the cut-off, so it is computed once for both channels.
// Its sines of N PW and of N PW / 2 + 1/4 are 2 S C and C for S, C = sin, cos(N pi PW), which
// a rotation by pi PW carries from harmonic to harmonic.
void bassHarmonics(float tL, float tR, float f, float cutoff, float PW, out float left, out float right)
{
    const float MIX = .23;
    float INR = f / cutoff;
    float pL = f * tL;
    float pR = f * tR;
    float stepS = sin(PI * PW);
    float stepC = cos(PI * PW);
    float S = stepS;
    float C = stepC;
    float sumL = 0.;
    float sumR = 0.;
    // Above 4 times the cut-off a harmonic's low-pass weight is below 4^-8 (as
    // 1 / sqrt(1 + u^16) < u^-8), and as |comp_mix| < 0.54 / N, all of them together add
    // less than 1.08 4^-8 / 8 < 2.1e-6 to the sum (a fifteenth of a step): the loop ends there.
    int count = min(128, int(4. / INR) + 1);
    int N = 1;
    do
    {
        float fN = float(N);
        float inv_N = 1. / fN;
        float sinNPW = 2. * S * C;
        float comp_TRI = N % 2 == 0 ? .1 * inv_N * sinNPW : inv_N * inv_N * (1. - sinNPW);
        float comp_SQU = inv_N * ((N % 2 == 0 ? C : -C) - 1.);
        float comp_mix = (1. - MIX) * comp_TRI + MIX * comp_SQU;
        float u = fN * INR;
        float u2 = u * u;
        float u4 = u2 * u2;
        float u8 = u4 * u4;
        float weight = comp_mix * inversesqrt(1. + u8 * u8);
        float nextS = S * stepC + C * stepS;
        C = C * stepC - S * stepS;
        S = nextS;
        float aL = fN * pL;
        float aR = fN * pR;
        sumL += weight * (sinCyclesCoarse(aL) + sinCyclesCoarse(aL * (1. + .023)));
        sumR += weight * (sinCyclesCoarse(aR) + sinCyclesCoarse(aR * (1. + .023)));
    } while (++N <= count);
    left = s_atan(sumL);
    right = s_atan(sumR);
}

void synthVoice118(float f, float vel, float Bprog, float L, float _t, float _t2,
                   out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
    float level = vel * env_AHDSR(Bprog, L, .025, 0., .124, .55, .013);
    if (level == 0.)
        return;
    // Cut-off between 340 and 1976 Hz twice per bar; pulse width between 0.06
    // and 0.38 four times per bar.
    float cutoff = 1158. + 818. * _sin_(2. * BT, .4);
    float PW = .4 * (.55 + .4 * clip(2. * _sin(4. * BT)));
    float toneL, toneR;
    bassHarmonics(holdTime(_t, 16000.), holdTime(_t2, 16000.), f, cutoff, PW, toneL, toneR);
    voiceL = level * toneL;
    voiceR = level * toneR;
}

// ---------------------------------------------------------------- synth 14: band-passed saw

// Whether the band-passed saw's filter coefficients are still to be computed for this
// fragment's song position.
bool bpsawWindowDue = false;

// Centre of the band in Hz: sweeps with the song position.
float bandpassSawCenter()
{
    return 2570. + 621. + 621. * _sin(.44 * BT);
}

// The band-passed sawtooth of one tap in both channels: bandpassBPsaw01's sum over the
// filter's taps for the left and the right time in one loop, so that each coefficient and
// each sample instant is fetched and formed once for both. Taps m and 251 - m share their
// coefficient c, so a pair adds c (saw_m + saw_(251-m)); and as each sawtooth is
// 2 fract - 1, the sum is twice that over the fractions less the coefficients' sum.
void bandpassSawTaps(float timeL, float timeR, float f, out float bandL, out float bandR)
{
    float M = BPSAW_M - 1.;
    float yL = 0.;
    float yR = 0.;
    int i = 0;
    do
    {
        float c = bpsawCoefficients[i];
        float early = float(i + 1) * Tsample;
        float late = float(BPSAW_TAPS - 1 - i) * Tsample;
        yL += c * (fract(f * (timeL - early)) + fract(f * (timeL - late)));
        yR += c * (fract(f * (timeR - early)) + fract(f * (timeR - late)));
    } while (++i < BPSAW_HALF);
    float c = bpsawCoefficients[BPSAW_HALF];
    float last = float(BPSAW_TAPS) * Tsample;
    yL = 2. * (yL + c * fract(f * (timeL - last))) - bpsawCoefficientSum;
    yR = 2. * (yR + c * fract(f * (timeR - last))) - bpsawCoefficientSum;
    bandL = s_atan(M * M * yL);
    bandR = s_atan(M * M * yR);
}

void synthVoice14(float f, float vel, float Bprog, float L, float tL, float rel,
                  float _t, float _t2, out float voiceL, out float voiceR)
{
    const float delays[5] = float[5](0., .063, .126, .189, .252);
    const float gains[5] = float[5](1., .41, .17, .069, .029);
    voiceL = 0.;
    voiceR = 0.;
    // The taps that sound now, as in synthVoice92.
    int kLo = 5;
    int kHi = -1;
    for (int k = 0; k < 5; ++k)
    {
        float x = Bprog - delays[k];
        float weight = gains[k] * env_limit_length(x, .34 * (L - rel), .05)
                     * env_AHDSR(x, L, .002, 0., .1, .25, .13);
        if (weight != 0.)
        {
            kLo = min(kLo, k);
            kHi = k;
        }
    }
    // One band for every tap and channel: its coefficients once (vel and tL, which the
    // filter does not use, drop out), and only if a tap sounds. The production's mixer
    // computes them at most once for all the track's notes instead: synthTrackPrologue
    // marks them due, and the first note of the fragment with a sounding tap computes them.
#ifdef SONG_MIXED_BY_TRACK
    bool needed = bpsawWindowDue && kLo <= kHi;
    bandpassBPsaw01Window(bandpassSawCenter(), 87., needed);
    if (needed)
        bpsawWindowDue = false;
#else
    bandpassBPsaw01Window(bandpassSawCenter(), 87., kLo <= kHi);
#endif
    int k = kLo;
    if (k <= kHi) do
    {
        float x = Bprog - delays[k];
        float weight = gains[k] * env_limit_length(x, .34 * (L - rel), .05)
                     * env_AHDSR(x, L, .002, 0., .1, .25, .13);
        if (weight == 0.)
            continue;
        float shift = SPB * delays[k];
        float bandL, bandR;
        bandpassSawTaps(_t - shift, _t2 - shift, f, bandL, bandR);
        voiceL += weight * bandL;
        voiceR += weight * bandR;
    } while (++k <= kHi);
}

// ---------------------------------------------------------------- synth 42: lead

// Two pulse waves at 0.25 f and 0.26 f whose width follows a bent sawtooth at
// 2 f, plus that sawtooth, through a shaper that clips beyond +-1.
float leadTone(float t, float f)
{
    float saw = 2. * fract(2. * f * t + .4 * _tri(.5 * f * t)) - 1.;
    float pulses = s_atan(_sq_(.25 * f * t, .2 * saw) + _sq_(1.04 * .25 * f * t, .2 * saw)) + .8 * saw;
    return waveshape(pulses, 1e-05, .15, .13, .3, .8, .8);
}

void synthVoice42(float f, float Bprog, float L, float rel, float _t, float _t2,
                  out float voiceL, out float voiceR)
{
    const float delays[5] = float[5](0., .2, .4, .6, .8);
    const float gains[5] = float[5](1., .3, .09, .027, .0081);
    voiceL = 0.;
    voiceR = 0.;
    // Holds 1 for 0.2 bars and falls to 0 at 0.4 bars whatever the note length.
    float level = env_AHDSR(Bprog, L, 0., .2, .2, 0., 0.) * env_AHDSR(Bprog, L, .001, 0., .1, 1., 0.);
    if (level == 0.)
        return;
    // The taps that sound now, as in synthVoice92.
    int kLo = 5;
    int kHi = -1;
    for (int k = 0; k < 5; ++k)
    {
        if (gains[k] * env_limit_length(Bprog - delays[k], L - rel, .07) != 0.)
        {
            kLo = min(kLo, k);
            kHi = k;
        }
    }
    int k = kLo;
    if (k <= kHi) do
    {
        float weight = gains[k] * env_limit_length(Bprog - delays[k], L - rel, .07);
        if (weight == 0.)
            continue;
        float shift = SPB * delays[k];
        voiceL += weight * leadTone(_t - shift, f);
        voiceR += weight * leadTone(_t2 - shift, f);
    } while (++k <= kHi);
    voiceL *= level;
    voiceR *= level;
}

// ---------------------------------------------------------------- synth dispatch

// The work of voice syn that is the same for all its notes at the current song position,
// done once before a track's notes by the production's mixer: the band-passed saw's filter,
// which the first of its notes that sounds computes (a fragment where none sounds skips it).
void synthTrackPrologue(int syn)
{
    if (syn == 14)
        bpsawWindowDue = true;
}

// Voice of synth id syn for one note. The right-channel time _t2 comes in as
// _t - 0.0002; synth ids 92, 6 and 108 replace it. Synth id 92 also replaces
// the note envelope env. A note outside 0 < Bprog < L contributes nothing, and
// an id without a voice yields 0.
void synthVoice(int syn, float f, float vel, float aux, float Bprog, float Bproc,
                float L, float tL, float rel, float _t, inout float _t2, float B,
                float Boff, inout float env, out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
    if (syn == 92)
        _t2 = _t - 1.3;
    else if (syn == 6 || syn == 108)
        _t2 = _t - .02;
    if (syn == 92)
        env = melodyEnvelope(Bprog, B, Boff, rel);
    if (Bprog <= 0. || Bprog >= L)
        return;

    if (syn == 92)
        synthVoice92(f, vel, Bprog, L, rel, _t, _t2, voiceL, voiceR);
    else if (syn == 6)
        synthVoice6(f, vel, aux, Bprog, L, _t, _t2, voiceL, voiceR);
    else if (syn == 23)
        synthVoice23(f, Bprog, Bproc, L, _t, _t2, voiceL, voiceR);
    else if (syn == 108)
        synthVoice108(f, Bprog, L, _t, _t2, voiceL, voiceR);
    else if (syn == 118)
        synthVoice118(f, vel, Bprog, L, _t, _t2, voiceL, voiceR);
    else if (syn == 14)
        synthVoice14(f, vel, Bprog, L, tL, rel, _t, _t2, voiceL, voiceR);
    else if (syn == 42)
        synthVoice42(f, Bprog, L, rel, _t, _t2, voiceL, voiceR);
}

// ---------------------------------------------------------------- drums

// The shared drum sound at time t: a clipped triangle on a gliding tone cut at
// h1 seconds; a noise-bent triangle on the same tone decaying at rate d; a noise
// layer faded out over w seconds from h2; two noise layers decaying at k3 and
// k4; all faded in over atk seconds. b is both the level of the second layer
// and the amount of noise in its phase.
float drumBody(float t, float a, float t1, float f0, float f1, float h1, float b, float c,
               float r1, float d, float e, float r2, float w, float h2, float g, float r3,
               float k3, float i, float r4, float k4, float atk)
{
    float phi = drop_phase(t, t1, f0, f1);
    float sum = clamp(a * _tri(phi), -1., 1.) * (1. - smstep(-.001, 0., t - h1))
              + b * clamp(c * _tri(phi + b * lpnoise(t, r1)), -1., 1.) * exp(-d * t)
              + g * lpnoise(t, r3) * exp(-k3 * t)
              + i * lpnoise(t, r4) * exp(-k4 * t);
    if (e != 0.)
        sum += e * lpnoise(t, r2) * (1. - smstep(0., w, t - h2));
    return sum * smstep(0., atk, t);
}

// Noise burst of drum 2 at time u: fades in over 10 ms and down to 0.13 over 120 ms.
float crashNoise(float u)
{
    return lpnoise(u, 10000.) * smstep(0., .01, u) * (1. - (1. - .13) * smstep(0., .12, u - .01));
}

// Drum 2: a noise burst with a short comb that holds 0.25 s and then decays,
// plus a metallic noise term. The comb uses the left time in both channels.
void drumVoice2(float vel, float _t, float _t2, out float drumL, out float drumR)
{
    float direct = crashNoise(_t);
    float comb = vel * 1.3 * (direct - .3 * (direct + .61 * crashNoise(_t - .0012) + .372 * crashNoise(_t - .0024)));
    drumL = vel * vel * 1.3 * exp(-7. * max(_t - .05 + 10. * vel, 0.)) * metalnoise(.6 * _t, .5, 2.)
          + comb * exp(-4. * max(_t - .25, 0.));
    drumR = vel * vel * 1.3 * exp(-7. * max(_t2 - .05 + 10. * vel, 0.)) * metalnoise(.6 * _t2, .5, 2.)
          + comb * exp(-4. * max(_t2 - .25, 0.));
}

// Drum 5: a kick that follows the velocity, a click gliding from 3333 to 340 Hz
// in 8 ms, and the shared drum sound.
float drumVoice5(float vel, float t)
{
    return vel * .9 * protokick(t, 242., 55., .036, .03, .0666, 1.42, .02, .25, .01, .1, .4)
         + .9 * protokick(t, 3333., 340., .008, 0., .01, 2., 2.4, 0., .2, .3, 1.)
         + .64 * drumBody(t, 2.27, .03, 241., 72., .01, .91, .9, 8164., 20.76, .05, 10466., .18, .56,
                          .56, 7123., 5.45, .11, 1134., 13.82, .004);
}

// Two value noises of drum 6 at time u.
float hatNoise(float u)
{
    return .5 * lpnoise(u, 14142.828) + .5 * lpnoise(u, .463 * 14142.828);
}

// Drum 6: a shaped hash of the note time scaled by a factor falling from 6000 to
// 200 over 0.4 s under a 32 ms envelope, plus a 60 ms noise layer. The envelopes
// are functions of _t; the right channel reads its noise and hash 0.44 ms and
// 1.27 ms earlier.
void drumVoice6(float vel, float _t, out float drumL, out float drumR)
{
    drumL = 0.;
    drumR = 0.;
    float E0 = _HHClENV0(_t);
    float E1 = _HHClENV1(_t);
    if (E0 != 0.)
    {
        float E2 = _HHClENV2(_t);
        float E3 = _HHClENV3(_t);
        float tR = _t - .00044;
        drumL += E0 * .13 * sinshape(pseudorandom(E2 * _t + E0 * hatNoise(_t)), E3, 3.);
        drumR += E0 * .13 * sinshape(pseudorandom(E2 * tR + E0 * hatNoise(tR)), E3, 3.);
    }
    if (E1 != 0.)
    {
        drumL += E1 * .04 * hatNoise(_t);
        drumR += E1 * .04 * hatNoise(_t - .00127);
    }
    drumL *= vel * vel;
    drumR *= vel * vel;
}

float drumVoice7(float vel, float t)
{
    return vel * .85 * drumBody(t, 1.15, .13, 157., 76., .13, .81, .24, 2401., 14.8, .01, 4079., .7, .12,
                                .5, 5164., 19.79, .76, 8446., 24., .002);
}

// Drum 37: two layers of the shared drum sound; only the first follows the velocity.
float drumVoice37(float vel, float t)
{
    return vel * drumBody(t, 1.35, .07, 244., 112., .09, .27, .03, 5148., 24.07, 0., 1959., .98, .64,
                          .43, 8238., 25.54, .11, 3803., 10.51, .006)
         + drumBody(t, 1.72, .1, 176., 66., .13, .06, .83, 6942., 24.14, .07, 5757., .84, .18,
                    .6, 8812., 6.46, .57, 4023., 9.28, .004);
}

// Drum 38: a 9301 Hz triangle phase-modulated by noise and by a 3920 Hz sawtooth.
float drumVoice38(float vel, float Bprog, float L, float t)
{
    float noiseDepth = .1 * env_AHDSR(Bprog, L, .21, .18, .54, .2, .3);
    float sawDepth = 10. * env_AHDSR(Bprog, L, .3, .1, .6, 0., 0.);
    float hash = pseudorandom(t);
    return vel * theta(Bprog) * exp(-3. * Bprog)
         * _tri(9301. * t + noiseDepth * hash + (2. * fract(3920. * t + .4 * hash) - 1.) * sawDepth);
}

float drumVoice40(float vel, float t)
{
    return vel * drumBody(t, 2.58, .05, 156., 91., .04, .35, .44, 6183., 7.56, .08, 7245., .58, .2,
                          .72, 2591., 5.48, .73, 3597., 29.4, .01);
}

float drumVoice42(float vel, float t)
{
    return vel * drumBody(t, 1.42, .02, 261., 53., .28, .86, .04, 3210., 20.77, .03, 2325., .42, .01,
                          .28, 4276., 14.57, .72, 3219., 9.93, .007);
}

// Drum 44: three value noises under a short gate plus two gliding sines; the
// second sine's time is scaled so that it ends far above the sample rate. The
// same in both channels.
float drumVoice44(float vel, float _t)
{
    float noise = .541 * lpnoise(_t, 2041.774) + .798 * lpnoise(_t, 8260.482) + .931 * lpnoise(_t, 8317.984);
    return vel * (.837 * noise * (smstep(0., .007, _t) - smstep(0., .37, _t - .05))
                + .841 * sinCycles(drop_phase(_t, .033, 464.443, 270.029)) * exp(-32.249 * _t)
                + .618 * sinCycles(drop_phase(659.983 * _t, .033, 464.443, 270.029)) * exp(-33. * _t));
}

// ---------------------------------------------------------------- drum dispatch

// Voice of drum number drum for one note, left at _t and right at _t2 unless
// the drum says otherwise. Drum 0 (the sidechain trigger) and numbers without
// a voice yield 0, and so does a note outside 0 < Bprog < L.
void drumVoice(int drum, float vel, float Bprog, float L, float _t, float _t2,
               out float drumL, out float drumR)
{
    drumL = 0.;
    drumR = 0.;
    if (Bprog <= 0. || Bprog >= L)
        return;

    if (drum == 2)
        drumVoice2(vel, _t, _t2, drumL, drumR);
    else if (drum == 5)
    {
        drumL = drumVoice5(vel, _t);
        drumR = drumVoice5(vel, _t2);
    }
    else if (drum == 6)
        drumVoice6(vel, _t, drumL, drumR);
    else if (drum == 7)
    {
        drumL = drumVoice7(vel, _t);
        drumR = drumVoice7(vel, _t2);
    }
    else if (drum == 37)
    {
        drumL = drumVoice37(vel, _t);
        drumR = drumVoice37(vel, _t2);
    }
    else if (drum == 38)
    {
        drumL = drumVoice38(vel, Bprog, L, _t);
        drumR = drumVoice38(vel, Bprog, L, _t2);
    }
    else if (drum == 40)
    {
        drumL = drumVoice40(vel, _t);
        drumR = drumVoice40(vel, _t2);
    }
    else if (drum == 42)
    {
        drumL = drumVoice42(vel, _t);
        drumR = drumVoice42(vel, _t2);
    }
    else if (drum == 44)
    {
        drumL = drumVoice44(vel, _t);
        drumR = drumL;
    }
}
