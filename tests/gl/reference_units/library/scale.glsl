#version 130
uniform float iTime;

// One beat pulse of a tempo segment starting at T with period P: a rise over a twelfth of a
// period up to the beat and a fall over a quarter after it.
float segmentPulse(float T, float P)
{
    float phase = mod(iTime + .3 - T, P) - P / 2.;
    return smoothstep(-P / 12., 0., phase) * (1. - smoothstep(0., P / 4., phase));
}

// The beat pulse of the global time; the tempo segments are tested in order, a segment
// applying from its start (inclusive) to its end. Outside every segment the pulse is 0.
void scale(out float s)
{
    if(iTime >= 0. && iTime < 3.4286) s = segmentPulse(0., .4286);
    else if(iTime >= 3.4286 && iTime < 16.9497) s = segmentPulse(3.4286, .4225);
    else if(iTime >= 16.9497 && iTime < 30.283) s = segmentPulse(16.9497, .416675);
    else if(iTime >= 30.283 && iTime < 41.7899) s = segmentPulse(30.283, .410975);
    else if(iTime >= 41.7899 && iTime < 43.3899) s = segmentPulse(41.7899, .4);
    else if(iTime >= 43.3899 && iTime < 44.9483) s = segmentPulse(43.3899, .3896);
    else if(iTime >= 44.9483 && iTime < 157.4483) s = segmentPulse(44.9483, .374975);
    else s = 0.;
}
