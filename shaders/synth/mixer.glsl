// The production's mixer, a template that the host expands (audio/synth_program_source.cpp):
// the driver's mainSynth with its track loop unrolled, every track's voice given as a
// constant from the song data, so that each track carries only its own voice's code. A run
// of drum tracks stays one loop, so that the drum kit's code is there once.
//
// The notes come from the host's lists of the block (audio/sound_note_lists.h) instead of the
// driver's searches; the window conditions select the same notes, and the note's own code
// between the markers is the driver's, expression for expression: the order of the sums and
// every operation are the same, and so are the words.
// SONG_TRACKS is replaced by one block per synth track,
//     { const int trk = 3; const int syn = 108; <track body> }
// and one loop over the drum tracks (one run of tracks),
//     for (int trk = 7; trk < 10; ++trk) { const int syn = DRUM_TRACK; <track body> }
// where a drum note only takes its slot; DRUM_VOICES by one block per voiced drum,
//     { const int drum = 5; const int drumVoiceColumn = 11; <drum voice body> }
// which runs that drum's voice for the slots the host lists for it. So every drum note costs
// its own voice and not the whole kit, and the kit's code is there once.
//
// The mixer can also be drawn in two parts, so that the driver builds the two programs'
// machine code side by side: with SYNTH_TRACKS_TO_SUM it holds only the synth tracks and
// returns their sums (sL, sR) as they stand; with SYNTH_SUM_FROM_TARGET only the drum tracks
// and voices, and it takes the synth tracks' sums from the first part's float target at its
// own pixel. The sums cross the target as the same 32-bit floats, added in the same order,
// so the two parts give the words of the whole mixer.

uniform sampler2D iNoteList;  // the block's note lists, one row per band of target rows
#ifdef SYNTH_SUM_FROM_TARGET
uniform sampler2D iSynthSum;  // the synth tracks' sums of the same pixel, drawn by the first part
#endif

// The drum notes of a band waiting for their voices, by slot (the note's place among the
// band's drum entries): whether it sounds, its velocity, position and length in bars, its
// track's level, its pan and its share of the drum mix. The voice's times, gains and
// envelope are computed again from these with the driver's own expressions, so that the
// compiler sees (and folds) the same arithmetic as in the driver.
// Packed four to a slot: (Bprog, L, vel, pan) in drumNote, (sounds, norm, mix left, mix
// right) in drumState, which keeps the indexed accesses few.
vec4 drumNote[DRUM_SLOTS];
vec4 drumState[DRUM_SLOTS];

// Flags of a list entry: the note is its pattern's first or last, the module its track's.
const int FIRST_NOTE = 1;
const int LAST_NOTE = 2;
const int FIRST_MODULE = 4;
const int LAST_MODULE = 8;

vec2 mainSynth(float time)
{
    setTempo(time);
    int noteListRow = int(gl_FragCoord.y) / NOTE_LIST_BAND_ROWS;
#ifdef SYNTH_TRACKS_TO_SUM
    const int drumListFirst = 0;  // no drum track in this part
#else
    // The drum tracks' entries are one run of the band's row: slot k is its k-th entry.
    vec4 firstDrumList = texelFetch(iNoteList, ivec2(FIRST_DRUM_TRACK, noteListRow), 0);
    vec4 lastDrumList = texelFetch(iNoteList, ivec2(LAST_DRUM_TRACK, noteListRow), 0);
    int drumListFirst = int(firstDrumList.x);
    int drumSlotCount = (int(lastDrumList.x) - drumListFirst) / NOTE_LIST_ENTRY_TEXELS + int(lastDrumList.y);
#endif

    float sidechain = 1.;
    float sL = 0., sR = 0.;  // synth tracks
    float dL = 0., dR = 0.;  // drum tracks

SONG_TRACKS

#ifdef SYNTH_TRACKS_TO_SUM
    return vec2(sL, sR);
#else
    // Each voiced drum over the band's slots that hold its notes, then the drum mix in the
    // order of the notes, as the driver adds them.
DRUM_VOICES

    for (int slot = 0; slot < drumSlotCount; ++slot)
    {
        vec4 state = drumState[slot];
        if (state.x != 0.)
        {
            dL += state.z;
            dR += state.w;
        }
    }

#ifdef SYNTH_SUM_FROM_TARGET
    vec2 synthSum = texelFetch(iSynthSum, ivec2(gl_FragCoord.xy), 0).xy;
    sL = synthSum.x;
    sR = synthSum.y;
#endif
    return vec2(.35 * sidechain * s_atan(sL) + .88 * s_atan(dL),
                .35 * sidechain * s_atan(sR) + .88 * s_atan(dR));
#endif
}

// TRACK BODY BEGIN
    float rel = trk_rel(trk);
    float pre = trk_pre(trk);
    float norm = trk_norm(trk);
    bool drumTrack = syn == DRUM_TRACK;

    // The band's list for this track: every (module, note) pair the windows can hold in
    // the band, module by module, with the song's words for it decoded by the host (the
    // same numbers rshort and rfloat give). The windows are the driver's: a module from the
    // first one that has not ended its release (by the track's release; the last module if
    // all have) to the last one that has begun (the first if none has); in it a note from
    // the first one not ended (by the release in force when the module is entered; the last
    // note if all have) to the last one begun (the first if none has). Modules and note
    // starts ascend, so each bound is a test of the pair itself, and "some note up to this
    // one has not ended" is a test of the one up to it that ends last.
    if (!drumTrack)
        synthTrackPrologue(syn);
    float trackRel = rel;
    vec4 list = texelFetch(iNoteList, ivec2(trk, noteListRow), 0);
    int listFirst = int(list.x);
    int listCount = int(list.y);
    int _mod = -1;
    float modRel = rel;
    // A do-while: the software rasterizer runs a loop's body once more, masked, for the test
    // that ends a for loop, and a body here holds a whole voice. The list's last entry is the
    // last body run; an empty list still costs one run, masked.
    int entry = 0;
    if (0 < listCount) do
    {
        int column = listFirst + NOTE_LIST_ENTRY_TEXELS * entry;
        vec4 pair = texelFetch(iNoteList, ivec2(column, noteListRow), 0);      // module, note, flags
        vec4 times = texelFetch(iNoteList, ivec2(column + 1, noteListRow), 0); // mod_on, mod_off, note_on, note_off
        vec4 fields = texelFetch(iNoteList, ivec2(column + 2, noteListRow), 0); // pitch, vel, pan, aux
        vec4 extra = texelFetch(iNoteList, ivec2(column + 3, noteListRow), 0); // transposition, drum release, last end
        int _note = int(pair.y);
        int flags = int(pair.z);
        int slot = (column - drumListFirst) / NOTE_LIST_ENTRY_TEXELS;
        if (drumTrack)
            drumState[slot].x = 0.;
        if (int(pair.x) != _mod)
        {
            _mod = int(pair.x);
            modRel = rel;
        }
        float B = BT - times.x;
        bool inWindow = ((flags & FIRST_MODULE) != 0 || BT > times.x - pre)
                     && ((flags & LAST_MODULE) != 0 || !(BT >= times.y + trackRel))
                     && ((flags & FIRST_NOTE) != 0 || B > times.z - pre)
                     && ((flags & LAST_NOTE) != 0 || !(B >= extra.z + modRel));
        if (!inWindow)
            continue;

        int drum = 0;
        if (drumTrack)
        {
            drum = int(fields.x);
            rel = extra.y;
        }

        float Bon = times.z - pre;
        float Boff = times.w + rel;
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
                float vel = fields.y;
                sidechain = min(sidechain, 1. - vel * (clamp(10000. * Bprog, 0., 1.) - release));
            }
            continue;
        }

        // A note sounds only while 0 < Bprog < L; elsewhere its weight is
        // exactly 0 and its voice is not evaluated.
        if (!(Bprog > 0. && Bprog < L))
            continue;

        float vel = fields.y;
        float tL = L * SPB;
        float Bproc = Bprog / L;
        float _t = Bprog * SPB;
        float _t2 = _t - .0002;
        float pan = fields.z;
        float amtL = clamp(1. - pan, 0., 1.);
        float amtR = clamp(1. + pan, 0., 1.);

        if (drumTrack)
        {
            // The drum's voice runs after the drum tracks, one drum at a time (DRUM_VOICES);
            // the note waits in its slot with the values its voice and mix are computed from.
            drumNote[slot] = vec4(Bprog, L, vel, pan);
            drumState[slot] = vec4(1., norm, 0., 0.);
        }
        else
        {
            float f = freqC1(fields.x + extra.x);
            float aux = fields.w;
            float env = theta(Bprog) * (1. - smstep(Boff - rel, Boff, B));
            float voiceL, voiceR;
            synthVoice(syn, f, vel, aux, Bprog, Bproc, L, tL, rel, _t, _t2, B, Boff, env,
                       voiceL, voiceR);
            float weight = clamp(env, 0., 1.);
            sL += amtL * norm * s_atan(weight * voiceL);
            sR += amtR * norm * s_atan(weight * voiceR);
        }
    } while (++entry < listCount);
// TRACK BODY END
// DRUM VOICE BEGIN
    vec4 voiceList = texelFetch(iNoteList, ivec2(drumVoiceColumn, noteListRow), 0);
    int voiceEntry = int(voiceList.x);
    int voiceEnd = voiceEntry + int(voiceList.y);
    if (voiceEntry < voiceEnd) do
    {
        int slot = int(texelFetch(iNoteList, ivec2(voiceEntry, noteListRow), 0).x);
        vec4 note = drumNote[slot];
        vec4 state = drumState[slot];
        float Bprog = note.x;
        float L = note.y;
        float vel = note.z;
        float _t = Bprog * SPB;
        float _t2 = _t - .0002;
        float pan = note.w;
        float amtL = clamp(1. - pan, 0., 1.);
        float amtR = clamp(1. + pan, 0., 1.);
        float env = state.y * theta(Bprog) * theta(L - Bprog);
        float drumL, drumR;
        drumVoice(drum, vel, Bprog, L, _t, _t2, drumL, drumR);
        state.z = amtL * s_atan(env * drumL);
        state.w = amtR * s_atan(env * drumR);
        drumState[slot] = state;
    } while (++voiceEntry < voiceEnd);
// DRUM VOICE END
