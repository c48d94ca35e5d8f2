#version 130
const float pi = acos(-1.);

// Distance to the arc of radius R between the angles p0 and p1 (in either order); the
// shifts by a full turn let an arc cross the angle pi.
void dcirclesegment(in vec2 x, in float R, in float p0, in float p1, out float d)
{
    float p = atan(x.y, x.x);
    float hi = max(p0, p1), lo = min(p0, p1);
    bool facing = (p > lo && p < hi)
        || (p + 2. * pi > lo && p + 2. * pi < hi)
        || (p - 2. * pi > lo && p - 2. * pi < hi);
    if(facing)
        d = abs(length(x) - R);
    else
        d = min(length(x - R * vec2(cos(p0), sin(p0))), length(x - R * vec2(cos(p1), sin(p1))));
}
