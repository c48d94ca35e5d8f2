#version 130

// Signed distance to the disc of radius 1; callers scale the argument for other radii.
void dcircle(in vec2 x, out float d)
{
    d = length(x) - 1.;
}
