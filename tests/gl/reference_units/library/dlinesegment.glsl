#version 130

// Distance to the segment from p1 to p2; a segment of length 0 is its end point.
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d)
{
    vec2 da = p2 - p1;
    float len2 = dot(da, da);
    float h = len2 > 0. ? clamp(dot(x - p1, da) / len2, 0., 1.) : 0.;
    d = length(x - mix(p1, p2, h));
}
