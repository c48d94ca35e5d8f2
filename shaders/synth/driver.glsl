// The sequencer and mixer: finds the notes sounding at a time, hands each to
// its voice and mixes the tracks; and the fragment entry, which turns a pixel
// of the sound block into a time and packs the stereo sample into its bytes.

const int DRUM_TRACK = 121;   // trk_syn of a drum track
const int SIDECHAIN_DRUM = 0; // the drum number that ducks the synth tracks

// The last module in [first, end) that has begun at BT (starts more than `pre` bars
// before it), or `first` if none has.
int lastBegunModule(int first, int end, float pre)
{
    int lo = first;
    int hi = end - 1;
    while (lo < hi)
    {
        int mid = (lo + hi + 1) / 2;
        if (BT > mod_on(mid) - pre)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The first module in [first, end) whose release has not ended at BT, or the last one if
// all have.
int firstReleasingModule(int first, int end, float rel)
{
    int lo = first;
    int hi = end - 1;
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (BT >= mod_off(mid) + rel)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The last note in [first, end) that has begun at B bars into its module, or `first`.
int lastBegunNote(int first, int end, float B, float pre)
{
    int lo = first;
    int hi = end - 1;
    while (lo < hi)
    {
        int mid = (lo + hi + 1) / 2;
        if (B > note_on(mid) - pre)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Left and right sample at `time` seconds from the start of the song. The production's
// program defines SONG_MIXED_BY_TRACK and takes the mixer's mainSynth instead (mixer.glsl,
// expanded by the host), which gives every track its voice as a constant and the same words.
#ifndef SONG_MIXED_BY_TRACK
vec2 mainSynth(float time)
{
    setTempo(time);

    float sidechain = 1.;
    float sL = 0., sR = 0.;  // synth tracks
    float dL = 0., dR = 0.;  // drum tracks

    for (int trk = 0; trk < NTRK; ++trk)
    {
        int tsep0 = trk_sep(trk);
        int tsep1 = trk_sep(trk + 1);
        int syn = trk_syn(trk);
        float rel = trk_rel(trk);
        float pre = trk_pre(trk);
        float norm = trk_norm(trk);
        bool drumTrack = syn == DRUM_TRACK;

        // Modules from the first one that has not ended its release (_modL; the last
        // module if all have) up to the last one that has begun (_modU; the first module
        // if none has). A track's modules ascend and do not overlap, so both bounds are
        // found by bisection.
        int _modU = lastBegunModule(tsep0, tsep1, pre);
        int _modL = firstReleasingModule(tsep0, tsep1, rel);

        for (int _mod = _modL; _mod <= _modU; ++_mod)
        {
            float B = BT - mod_on(_mod);
            int ptn = mod_ptn(_mod);
            int psep0 = ptn_sep(ptn);
            int psep1 = ptn_sep(ptn + 1);

            // Notes in the same way, with the release in force now: on a drum
            // track that is the release of the last drum note processed. Note starts
            // ascend, so the last begun note is found by bisection; note ends need not,
            // so the first sounding one is searched from the pattern's start.
            int _noteU = lastBegunNote(psep0, psep1, B, pre);
            int _noteL = psep0;
            while (_noteL < psep1 - 1 && B >= note_off(_noteL) + rel)
                ++_noteL;

            for (int _note = _noteL; _note <= _noteU; ++_note)
            {
                int drum = 0;
                if (drumTrack)
                {
                    drum = int(note_pitch(_note));
                    rel = drum_rel(drum);
                }

                float Bon = note_on(_note) - pre;
                float Boff = note_off(_note) + rel;
                float L = Boff - Bon;
                float Bprog = B - Bon;

                if (drumTrack && drum == SIDECHAIN_DRUM)
                {
                    // The sidechain trigger makes no sound; it ducks the synth
                    // tracks to 0 at its start and releases them as a power curve.
                    if (Bprog > 0.)
                    {
                        float release = Bprog / (L - rel);
                        release *= release;
                        release *= release;
                        release *= release;
                        float vel = note_vel(_note);
                        sidechain = min(sidechain, 1. - vel * (clamp(10000. * Bprog, 0., 1.) - release));
                    }
                    continue;
                }

                // A note sounds only while 0 < Bprog < L; elsewhere its weight is
                // exactly 0 and its voice is not evaluated.
                if (!(Bprog > 0. && Bprog < L))
                    continue;

                float vel = note_vel(_note);
                float tL = L * SPB;
                float Bproc = Bprog / L;
                float _t = Bprog * SPB;
                float _t2 = _t - .0002;
                float pan = note_pan(_note);
                float amtL = clamp(1. - pan, 0., 1.);
                float amtR = clamp(1. + pan, 0., 1.);

                if (drumTrack)
                {
                    float env = norm * theta(Bprog) * theta(L - Bprog);
                    float drumL, drumR;
                    drumVoice(drum, vel, Bprog, L, _t, _t2, drumL, drumR);
                    dL += amtL * s_atan(env * drumL);
                    dR += amtR * s_atan(env * drumR);
                }
                else
                {
                    float f = freqC1(note_pitch(_note) + mod_transp(_mod));
                    float aux = note_aux(_note);
                    float env = theta(Bprog) * (1. - smstep(Boff - rel, Boff, B));
                    float voiceL, voiceR;
                    synthVoice(syn, f, vel, aux, Bprog, Bproc, L, tL, rel, _t, _t2, B, Boff, env,
                               voiceL, voiceR);
                    float weight = clamp(env, 0., 1.);
                    sL += amtL * norm * s_atan(weight * voiceL);
                    sR += amtR * norm * s_atan(weight * voiceR);
                }
            }
        }
    }

    return vec2(.35 * sidechain * s_atan(sL) + .88 * s_atan(dL),
                .35 * sidechain * s_atan(sR) + .88 * s_atan(dR));
}
#endif

vec2 mainSynth(float time);

// Pixel (x, y) of block b stands for frame b*S*S + y*S + x; with the pixel
// centre at (x + 0.5, y + 0.5) its time lies (S + 1)/2 samples after that frame.
// Each channel is clamped to -1..1 and packed as an unsigned 16-bit word
// offset by 32768: the left word in red (low byte) and green (high byte), the
// right word in blue and alpha. The target may be wider than S (and as many rows lower):
// its pixel n in row order is frame n of the block, pixel (x, y) above. The mixer's first
// part (SYNTH_TRACKS_TO_SUM) writes its two sums unclamped into a float target instead.
void main()
{
    Tsample = 1. / iSampleRate;
    int frame = int(gl_FragCoord.y) * int(iTargetWidth) + int(gl_FragCoord.x);
    int side = int(iTexSize);
    vec2 pixel = vec2(float(frame % side), float(frame / side)) + .5;
    float t = (iBlockOffset + pixel.x + pixel.y * iTexSize) * Tsample;
#ifdef SYNTH_TRACKS_TO_SUM
    gl_FragColor = vec4(mainSynth(t), 0., 0.);
#else
    vec2 s = clamp(mainSynth(t), -1., 1.);
    vec2 v = floor((.5 + .5 * s) * 65535.);
    vec2 high = floor(v / 256.);
    vec2 low = v - 256. * high;
    gl_FragColor = vec4(low.x, high.x, low.y, high.y) / 255.;
#endif
}
