#version 130

void rfloat(in float off, out float val);
void dbox(in vec2 x, in vec2 b, out float d);
void dglyph(in vec2 x, in float ordinal, in float size, out float dst);

// Signed distance to string `ordinal` of the string table. Characters sit in square cells
// of side 2 size; the anchor is the centre of the cell of character 1, so character j is
// centred at (2 size (j - 1), 0). Only the glyph of the cell that holds x is measured.
void dstring(in vec2 x, in float ordinal, in float size, out float dst)
{
    float stroff0, nstrings;
    rfloat(0., stroff0);
    stroff0 = floor(stroff0);
    rfloat(stroff0, nstrings);
    nstrings = floor(nstrings);
    if (ordinal >= nstrings)
    {
        dst = 1.;
        return;
    }

    float stroff, len;
    rfloat(stroff0 + 1. + 2. * ordinal, stroff);
    stroff = floor(stroff);
    rfloat(stroff0 + 2. + 2. * ordinal, len);
    len = floor(len);

    // Position within the cell that holds x, and that cell's character index.
    vec2 dx = mod(x - size, 2. * size) - size;
    float ind = ceil((x.x - dx.x + size) / (2. * size));

    float bound;
    dbox(x - vec2(size * (len - 3.), 0.), vec2(size * len, size), bound);
    if (bound > 0.)
    {
        dst = bound + .5 * size;
        return;
    }

    float code;
    rfloat(stroff + ind, code);
    dglyph(dx, floor(code), .7 * size, dst);
}
