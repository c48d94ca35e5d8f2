#version 130
const vec3 c = vec3(1., 0., -1.);

void rfloat(in float off, out float val);
void dbox(in vec2 x, in vec2 b, out float d);
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d);
void stroke(in float d0, in float s, out float d);
void smoothmin(in float a, in float b, in float k, out float dst);

// Distance to the nearest of `count` strokes stored from word `offset` on, each as
// x1, y1, x2, y2 in glyph units scaled by `size`; 1 when there are none.
void dglyphstrokes(in vec2 x, in float offset, in float count, in float size, out float d)
{
    d = 1.;
    for (float i = 0.; i < count; i += 1.)
    {
        float x1, y1, x2, y2, da;
        rfloat(offset, x1);
        rfloat(offset + 1., y1);
        rfloat(offset + 2., x2);
        rfloat(offset + 3., y2);
        offset += 4.;
        dlinesegment(x, size * vec2(x1, y1), size * vec2(x2, y2), da);
        d = min(d, da);
    }
}

// Signed distance to the glyph with ASCII code `ordinal`, centred at the origin, at glyph
// size `size`. Away from the glyph's square the box distance (plus half a size) stands in
// for the exact one, so nothing is read there.
void dglyph(in vec2 x, in float ordinal, in float size, out float dst)
{
    float dis;
    dbox(x, 2. * size * c.xx, dis);
    if (dis > 0.)
    {
        dst = dis + .5 * size;
        return;
    }

    // Linear search of the directory, which is sorted by ordinal.
    float nglyphs, offset = 0.;
    rfloat(1., nglyphs);
    for (float i = 0.; i < nglyphs; i += 1.)
    {
        float ord;
        rfloat(2. + 2. * i, ord);
        if (floor(ord) == ordinal)
        {
            rfloat(3. + 2. * i, offset);
            offset = floor(offset);
            break;
        }
    }
    if (offset == 0.)
    {
        dst = 1.;
        return;
    }

    float nlines, nsmoothlines, d, da;
    rfloat(offset, nlines);
    nlines = floor(nlines);
    offset += 1.;
    dglyphstrokes(x, offset, nlines, size, d);
    offset += 4. * nlines;
    stroke(d, .2 * size, d);

    rfloat(offset, nsmoothlines);
    nsmoothlines = floor(nsmoothlines);
    offset += 1.;
    dglyphstrokes(x, offset, nsmoothlines, size, da);
    stroke(da, .2 * size, da);

    smoothmin(d, da, .1 * size, dst);
}
