// The production's mixer, a template that the host expands (audio/synth_program_source.cpp):
// the driver's mainSynth with its track loop unrolled, every track's voice given as a
// constant from the song data, so that each track carries only its own voice's code. A run
// of drum tracks stays one loop, so that the drum kit's code is there once.
//
// The track body between the markers is the driver's, expression for expression: the note
// windows, the order of the sums and every operation are the same, and so are the words.
// SONG_TRACKS is replaced by one block per synth track,
//     { const int trk = 3; const int syn = 108; <track body> }
// and one loop per run of drum tracks,
//     for (int trk = 7; trk < 10; ++trk) { const int syn = DRUM_TRACK; <track body> }

vec2 mainSynth(float time)
{
    setTempo(time);

    float sidechain = 1.;
    float sL = 0., sR = 0.;  // synth tracks
    float dL = 0., dR = 0.;  // drum tracks

SONG_TRACKS

    return vec2(.35 * sidechain * s_atan(sL) + .88 * s_atan(dL),
                .35 * sidechain * s_atan(sR) + .88 * s_atan(dR));
}

// TRACK BODY BEGIN
    int tsep0 = trk_sep(trk);
    int tsep1 = trk_sep(trk + 1);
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
// TRACK BODY END
