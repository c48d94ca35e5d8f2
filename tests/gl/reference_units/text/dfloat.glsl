#version 130

void dglyph(in vec2 x, in float ordinal, in float size, out float dst);

// Distance to the glyph `ordinal` at number-row position k (0.7 size left of 2 size k).
void dfloatdigit(in vec2 x, in float k, in float ordinal, in float size, inout float d)
{
    float da;
    dglyph(x - vec2((2. * k - .7) * size, 0.), ordinal, .7 * size, da);
    d = min(d, da);
}

// 10^n for a whole n, by repeated multiplication or division by ten.
void dfloatpower(in float n, out float p)
{
    p = 1.;
    for (float i = 0.; i < abs(n); i += 1.) p *= 10.;
    if (n < 0.) p = 1. / p;
}

// Signed distance to `num` in scientific notation: six significant digits and a two-digit
// exponent, as 1.23450e03 for 1234.5, with a minus sign centred on the anchor.
void dfloat(in vec2 x, in float num, in float size, out float dst)
{
    dst = 1.;
    float k = 0.;
    if (num < 0.)
    {
        float da;
        dglyph(x, 45., .7 * size, da);
        dst = min(dst, da);
        k = 1.;
        num = -num;
    }

    // The first e from -15 on at which num 10^e has a non-zero whole part; 15 if none.
    float e = -15., p;
    for (; e < 15.; e += 1.)
    {
        dfloatpower(e, p);
        if (floor(num * p) != 0.) break;
    }
    float ex = -e;

    // The six mantissa digits, taken from one whole number so that no remainder of an
    // inexact power of ten can turn a digit negative.
    dfloatpower(5. - ex, p);
    float mantissa = min(floor(num * p), 999999.);
    float q = 100000.;
    for (float i = 0.; i < 6.; i += 1.)
    {
        float v = floor((mantissa + .5) / q);
        mantissa -= v * q;
        q = floor(q / 10. + .5);
        dfloatdigit(x, k, 48. + v, size, dst);
        k += 1.;
        if (i == 0.)
        {
            float da;
            dglyph(x - vec2(2. * k * size, 0.), 46., .7 * size, da);
            dst = min(dst, da);
            k += 1.;
        }
    }

    dfloatdigit(x, k, 101., size, dst);
    k += 1.;
    if (ex < 0.)
    {
        dfloatdigit(x, k, 45., size, dst);
        k += 1.;
        ex = -ex;
    }
    float tens = floor((ex + .5) / 10.);
    dfloatdigit(x, k, 48. + tens, size, dst);
    dfloatdigit(x, k + 1., 48. + ex - 10. * tens, size, dst);
}
