#version 130

void dglyph(in vec2 x, in float ordinal, in float size, out float dst);

// Distance to the glyph `ordinal` at number-row position k (0.7 size left of 2 size k).
void dtimedigit(in vec2 x, in float k, in float ordinal, in float size, inout float d)
{
    float da;
    dglyph(x - vec2((2. * k - .7) * size, 0.), ordinal, .7 * size, da);
    d = min(d, da);
}

// Signed distance to the whole seconds of `num` shown as minutes and seconds, "mm:ss".
void dtime(in vec2 x, in float num, in float size, out float dst)
{
    num = floor(num);
    dst = 1.;
    // num is a whole number: the half keeps each quotient off the integer steps.
    float v = floor((num + .5) / 600.);
    dtimedigit(x, 0., 48. + v, size, dst);
    num -= 600. * v;
    v = floor((num + .5) / 60.);
    dtimedigit(x, 1., 48. + v, size, dst);
    num -= 60. * v;
    dtimedigit(x, 2., 58., size, dst);
    v = floor((num + .5) / 10.);
    dtimedigit(x, 3., 48. + v, size, dst);
    num -= 10. * v;
    dtimedigit(x, 4., 48. + num, size, dst);
}
