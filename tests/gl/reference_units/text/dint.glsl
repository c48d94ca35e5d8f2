#version 130

void dglyph(in vec2 x, in float ordinal, in float size, out float dst);

// Distance to the glyph `ordinal` at number-row position k: positions are 2 size apart and
// position 0 lies 0.7 size left of the anchor.
void dintdigit(in vec2 x, in float k, in float ordinal, in float size, inout float d)
{
    float da;
    dglyph(x - vec2((2. * k - .7) * size, 0.), ordinal, .7 * size, da);
    d = min(d, da);
}

// Signed distance to the whole number `num` right-aligned in ndigits + 1 positions, with
// leading zeros left blank and a minus sign centred on the anchor.
void dint(in vec2 x, in float num, in float size, in float ndigits, out float dst)
{
    dst = 1.;
    if (num == 0.)
    {
        dintdigit(x, ndigits, 48., size, dst);
        return;
    }

    float k = 0.;
    if (num < 0.)
    {
        float da;
        dglyph(x, 45., .7 * size, da);
        dst = min(dst, da);
        k = 1.;
        num = -num;
    }
    num = floor(num);

    // 10^ndigits by multiplication, exact for every power a float holds exactly.
    float p = 1.;
    for (float i = 0.; i < ndigits; i += 1.) p *= 10.;

    bool started = false;
    for (float i = ndigits; i >= 0.; i -= 1.)
    {
        // num and p are whole numbers: the half keeps the quotient off the integer steps.
        float v = floor((num + .5) / p);
        if (started || v != 0.)
        {
            started = true;
            num -= v * p;
            dintdigit(x, k, 48. + v, size, dst);
        }
        k += 1.;
        p = floor(p / 10. + .5);
    }
}
