#version 130
const vec3 c = vec3(1., 0., -1.);
void rand(in vec2 x, out float n);

// Value noise in [-1, 1): random lattice values blended with a smooth step, so the noise is
// continuous with zero slope at the cell borders.
void lfnoise(in vec2 t, out float n)
{
    vec2 i = floor(t);
    vec2 f = fract(t);
    vec2 w = f * f * (3. - 2. * f);
    float r00, r10, r01, r11;
    rand(i, r00);
    rand(i + c.xy, r10);
    rand(i + c.yx, r01);
    rand(i + c.xx, r11);
    float a = -1. + 2. * mix(r00, r01, w.y);
    float b = -1. + 2. * mix(r10, r11, w.y);
    n = mix(a, b, w.x);
}
