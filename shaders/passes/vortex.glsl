#version 130

// Vortex scene: the framed "vortex" logo, filled with palette noise, crossed
// by dark noise lines, lit inside a disc that opens from the centre, with a
// ring and a second outline that flare on every beat. Over the first 25 beats
// the transformations switch in one after another; from beat 40 on the
// picture zooms by a random factor at every beat.

uniform float iTime;
uniform vec2 iResolution;

const vec3 c = vec3(1., 0., -1.);
const float pi = acos(-1.);
const float bpm = 136.;
const float spb = 60. / bpm;

// Beat clock, written at the start of mainImage and read everywhere.
float scale, nbeats;

// Outline of the logo: 77 segments (x1, y1, x2, y2) forming five closed
// contours in a frame of width 1.0 and height 0.29 about the origin.
const int npts = 308;
const float path[npts] = float[npts](
    // frame outer edge (4 segments)
    -0.500,-0.145,-0.500,0.145,
    -0.500,0.145,0.500,0.145,
    0.500,0.145,0.500,-0.145,
    0.500,-0.145,-0.500,-0.145,
    // frame inner edge with v, r, t and x (51 segments)
    0.471,-0.107,0.471,0.028,
    0.471,0.028,0.390,0.028,
    0.390,0.028,0.435,-0.028,
    0.435,-0.028,0.435,-0.085,
    0.435,-0.085,0.390,-0.085,
    0.390,-0.085,0.390,-0.028,
    0.390,-0.028,0.341,-0.028,
    0.341,-0.028,0.341,-0.085,
    0.341,-0.085,0.293,-0.085,
    0.293,-0.085,0.293,-0.028,
    0.293,-0.028,0.341,-0.028,
    0.341,-0.028,0.293,0.028,
    0.293,0.028,0.293,0.086,
    0.293,0.086,0.341,0.086,
    0.341,0.086,0.341,0.028,
    0.341,0.028,0.390,0.028,
    0.390,0.028,0.390,0.086,
    0.390,0.086,0.471,0.086,
    0.471,0.086,0.471,0.110,
    0.471,0.110,0.055,0.110,
    0.055,0.110,0.055,0.086,
    0.055,0.086,0.103,0.086,
    0.103,0.086,0.103,0.028,
    0.103,0.028,0.055,0.028,
    0.055,0.028,0.055,-0.028,
    0.055,-0.028,0.103,-0.028,
    0.103,-0.028,0.103,-0.085,
    0.103,-0.085,0.055,-0.085,
    0.055,-0.085,0.007,-0.028,
    0.007,-0.028,0.007,0.110,
    0.007,0.110,-0.469,0.110,
    -0.469,0.110,-0.469,0.086,
    -0.469,0.086,-0.399,0.086,
    -0.399,0.086,-0.399,-0.028,
    -0.399,-0.028,-0.350,-0.028,
    -0.350,-0.028,-0.350,0.086,
    -0.350,0.086,-0.302,0.086,
    -0.302,0.086,-0.302,-0.028,
    -0.302,-0.028,-0.350,-0.085,
    -0.350,-0.085,-0.399,-0.085,
    -0.399,-0.085,-0.447,-0.028,
    -0.447,-0.028,-0.447,0.028,
    -0.447,0.028,-0.469,0.028,
    -0.469,0.028,-0.469,-0.107,
    -0.469,-0.107,-0.112,-0.107,
    -0.112,-0.107,-0.112,0.086,
    -0.112,0.086,-0.016,0.086,
    -0.016,0.086,-0.016,0.028,
    -0.016,0.028,-0.065,0.028,
    -0.065,0.028,-0.065,-0.107,
    -0.065,-0.107,0.471,-0.107,
    // letter o (6 segments)
    -0.279,0.028,-0.232,0.086,
    -0.232,0.086,-0.136,0.086,
    -0.136,0.086,-0.136,-0.028,
    -0.136,-0.028,-0.184,-0.085,
    -0.184,-0.085,-0.279,-0.085,
    -0.279,-0.085,-0.279,0.028,
    // hole of the o (4 segments)
    -0.184,0.028,-0.232,0.028,
    -0.232,0.028,-0.232,-0.028,
    -0.232,-0.028,-0.184,-0.028,
    -0.184,-0.028,-0.184,0.028,
    // letter e (12 segments)
    0.126,-0.085,0.126,0.028,
    0.126,0.028,0.172,0.086,
    0.172,0.086,0.268,0.086,
    0.268,0.086,0.268,0.028,
    0.268,0.028,0.224,-0.028,
    0.224,-0.028,0.224,-0.028,
    0.224,-0.028,0.224,0.028,
    0.224,0.028,0.172,0.028,
    0.172,0.028,0.172,-0.028,
    0.172,-0.028,0.268,-0.028,
    0.268,-0.028,0.268,-0.085,
    0.268,-0.085,0.126,-0.085
);

// The outline's segments sorted into 20 vertical strips of width 0.05 across the frame: a
// strip lists every inner segment (4 to 76) whose abscissas come within 0.03 of it. A
// segment outside the list of a point's strip is never crossed by the point's upward ray
// and lies more than 0.03 away, where the outline's distance no longer changes a pixel.
const int nstrips = 20;
const float stripreach = 0.03;
const int stripStart[nstrips + 1] = int[nstrips + 1](0, 8, 19, 29, 40, 52, 63, 72, 79, 86, 94, 108, 122, 137, 149, 162, 179, 191, 207, 220, 229);
const int stripSegment[229] = int[229](
    34, 35, 36, 44, 45, 46, 47, 48,
    34, 35, 36, 37, 38, 43, 44, 45, 46, 47, 48,
    34, 36, 37, 38, 39, 40, 42, 43, 44, 48,
    34, 38, 39, 40, 41, 42, 43, 48, 55, 59, 60,
    34, 40, 41, 42, 48, 55, 56, 59, 60, 61, 62, 63,
    34, 48, 55, 56, 58, 59, 60, 61, 62, 63, 64,
    34, 48, 56, 57, 58, 59, 61, 63, 64,
    34, 48, 49, 50, 56, 57, 58,
    34, 48, 49, 50, 52, 53, 54,
    32, 33, 34, 50, 51, 52, 53, 54,
    23, 24, 25, 27, 28, 29, 31, 32, 33, 34, 50, 51, 52, 54,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 54, 65, 66, 76,
    23, 25, 26, 27, 29, 30, 31, 54, 65, 66, 67, 72, 73, 74, 76,
    23, 54, 65, 66, 67, 69, 70, 71, 72, 73, 74, 76,
    23, 54, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
    12, 13, 14, 15, 16, 17, 23, 54, 67, 68, 69, 70, 71, 72, 74, 75, 76,
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 54,
    5, 6, 8, 9, 10, 11, 12, 14, 15, 17, 18, 19, 20, 21, 23, 54,
    4, 5, 6, 7, 8, 9, 10, 19, 20, 21, 22, 23, 54,
    4, 5, 6, 7, 8, 21, 22, 23, 54
);

// Sine hash of a 2D point into [0, 1).
void rand(in vec2 x, out float n)
{
    x += 400.;
    n = fract(sin(dot(x, vec2(12.9898, 78.233))) * 43758.5453);
}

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

// Distance to the segment from p1 to p2; a segment of length 0 is its end point.
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d)
{
    vec2 da = p2 - p1;
    float len2 = dot(da, da);
    float h = len2 > 0. ? clamp(dot(x - p1, da) / len2, 0., 1.) : 0.;
    d = length(x - mix(p1, p2, h));
}

// Coverage with a soft edge three pixels wide: 1 inside, 0 outside.
float sm(in float d)
{
    float u = clamp(0.5 - d * iResolution.y / 3., 0., 1.);
    return u * u * (3. - 2. * u);
}

// Eight-colour gradient, repeating with period 1.
void palette(in float scale, out vec3 col)
{
    const int N = 8;
    vec3 colors[N] = vec3[N](
        vec3(0.88, 0.01, 0.42),
        vec3(0.36, 0.04, 0.47),
        vec3(0.41, 0.26, 0.91),
        vec3(0.18, 0.82, 0.82),
        vec3(0.37, 0.95, 0.18),
        vec3(0.79, 0.84, 0.06),
        vec3(0.89, 0.64, 0.04),
        vec3(0.93, 0.35, 0.02)
    );
    scale = fract(scale);
    float s = 8. * scale;
    float k = floor(s);
    int i0 = int(mod(k, 8.));
    int i1 = int(mod(k + 1., 8.));
    col = mix(colors[i0], colors[i1], s - k);
}

// Pulse in [0, 1] peaking in the middle of every beat, and the beat index.
void beatclock()
{
    float s = mod(iTime, spb) - 0.5 * spb;
    scale = smoothstep(-0.3 * spb, -0.1 * spb, s) * (1. - smoothstep(0.1 * spb, 0.3 * spb, s));
    nbeats = (iTime - mod(iTime, spb)) / spb;
}

// Octave sum of value noise from frequency d up to (not including) b, each
// octave weighted e times the one before, normalised by the weight sum.
void mfnoise(in vec2 x, in float d, in float b, in float e, out float n)
{
    n = 0.;
    float a = 1., nf = 0., buf;
    for(float f = d; f < b; f *= 2.)
    {
        lfnoise(f * x, buf);
        n += a * buf;
        a *= e;
        nf += 1.;
    }
    n *= (1. - e) / (1. - pow(e, nf));
}

// 0 before beat k, rising during beat k, 1 from beat k + 1 on.
float ramp(in float k)
{
    return clamp((iTime - k * spb) / spb, 0., 1.);
}

// Counter-clockwise turn by phi.
mat2 R(in float phi)
{
    return mat2(cos(phi), sin(phi), -sin(phi), cos(phi));
}

// One segment of the outline: its distance from x taken into ret, and its crossing of the
// upward ray from x counted.
void outlinesegment(in vec2 x, in int i, inout float ret, inout int crossings)
{
    vec2 p = vec2(path[i], path[i + 1]);
    vec2 q = vec2(path[i + 2], path[i + 3]);
    vec2 k = x - p;
    vec2 e = q - p;
    // A segment with equal end abscissas is never crossed by a vertical
    // ray; skipping it also keeps the division below away from zero.
    if(e.x != 0.)
    {
        float beta = k.x / e.x;
        float alpha = e.y * k.x / e.x - k.y;
        if(beta >= 0. && beta <= 1. && alpha >= 0.) ++crossings;
    }
    float ds;
    dlinesegment(x, p, q, ds);
    ret = min(ret, ds);
}

// Signed distance to the logo outline, negative inside (even-odd rule on the
// number of segments that an upward ray from x meets). The distance is exact
// within 0.03 of the outline; farther away it is only known to be more than
// that (the layer's colour does not depend on it there), except at frame
// heights below 90 pixels, where every segment is measured.
void dvortex(in vec2 x, out float ret)
{
    ret = 1.;
    int crossings = 0;
    // The frame's outer edge holds every other segment: outside it, it is the
    // nearest part of the outline and the ray meets an even number of segments.
    for(int i = 0; i < 16; i += 4)
        outlinesegment(x, i, ret, crossings);
    bool everysegment = 1.5 / iResolution.y + 0.012 > stripreach;
    int strip = clamp(int(floor((x.x + 0.5) * float(nstrips))), 0, nstrips - 1);
    int first = everysegment ? 0 : stripStart[strip];
    int last = everysegment ? 73 : stripStart[strip + 1];
    if(abs(x.x) > 0.5 || abs(x.y) > 0.145) last = first;
    for(int j = first; j < last; ++j)
    {
        outlinesegment(x, 4 * (everysegment ? j + 4 : stripSegment[j]), ret, crossings);
        if(j + 1 >= last) break;  // (the head's test at the foot, as for the layers)
    }
    if(crossings - 2 * (crossings / 2) == 1) ret = -ret;
}

// Radius of the disc at folded angle a: 0.55 times the opening clamp((b t - spb) / spb, 0, 1),
// with b = 0.5 + 0.5 mfnoise((a - 1337.) (1, 1), 1., 100., 0.65), summed octave by octave
// as mfnoise does. The octaves still to come can move the sum by at most their weights, so
// as soon as the clamp is sure to stay at 0 or at 1 whatever they add, the radius is known
// (0 or 0.55) and the rest is not evaluated; most of the scene is past its opening.
float discradius(in float a)
{
    const float e = 0.65;
    // Sum of the weights of the octaves after each of the seven.
    const float later[7] = float[7](1.7170793, 1.0670793, 0.6445793, 0.3699543, 0.191448, 0.0754189, 0.);
    const float normal = (1. - e) / (1. - 0.0490223);  // 0.65^7 = 0.0490223
    vec2 x = (a - 1337.) * c.xx;
    float n = 0., w = 1., nf = 0., buf;
    float opening = -1.;
    int k = 0;
    for(float f = 1.; f < 100.; f *= 2.)
    {
        lfnoise(f * x, buf);
        n += w * buf;
        w *= e;
        nf += 1.;
        // Bounds of b over whatever the later octaves add (with a margin for rounding).
        float spread = normal * later[k] + 1.e-4;
        float blo = 0.5 + 0.5 * (normal * n - spread);
        float bhi = 0.5 + 0.5 * (normal * n + spread);
        ++k;
        if(blo * iTime >= 2.001 * spb)
        {
            opening = 1.;
            break;
        }
        if(bhi * iTime <= 0.999 * spb)
        {
            opening = 0.;
            break;
        }
    }
    if(opening < 0.)
    {
        n *= (1. - e) / (1. - pow(e, nf));
        float b = 0.5 + 0.5 * n;
        opening = clamp((b * iTime - spb) / spb, 0., 1.);
    }
    return mix(0., 0.55, opening);
}

// Values that depend only on the time, the same for every layer and pixel:
// worked out once per pixel before the layers.
vec2 drift;          // offset of every layer's plane
float zoom;          // per-beat magnification
mat2 quarterturn;    // the quarter turn, blended in by turnblend
float turnblend;
float repeats;       // angular repetitions of the beat, 1 to 4
float tilesize;      // side of the radius tiles
float tileramp;      // 0 before beat 12, 1 from beat 13: radius within tiles
float dphi;          // sector width
float sectorshift;   // ramp(7): sectors centred on the axis
float polarramp;     // ramp(2): polar fold on
mat2 noisespin;      // turn of the noise, changing every twelfth of a second until beat 16
float ringsoftness;  // mix(1., 10., scale)
float ringweight;    // mix(1., 10., 1. - scale)
float brightness;    // mix(1.2, 0.8, ramp(13.))

void framevalues()
{
    float na, nb;
    lfnoise((iTime + 1337.) * c.xx, na);
    lfnoise((iTime + 2337.) * c.xx, nb);
    drift = 0.2 * vec2(na, nb);

    float size;
    rand(nbeats * c.xx + 3337., size);
    zoom = 1. + size;

    quarterturn = R(pi / 4. + 0.03 * scale * scale * scale);
    turnblend = clamp(iTime - 2., 0., 1.);

    float ra, rb;
    rand(nbeats * c.xx, ra);
    repeats = floor(1. + 4. * ra);
    lfnoise(iTime * c.xx, rb);
    tilesize = 0.8 + 0.2 * rb;
    tileramp = ramp(12.);

    dphi = mix(pi / 2., pi / 4., ramp(8.));
    dphi = mix(dphi, pi / repeats, ramp(9.));
    sectorshift = ramp(7.);
    polarramp = ramp(2.);

    float r;
    rand((floor(12. * iTime) / 12.) * c.xx, r);
    r *= mix(2. * pi, 0., ramp(16.));
    noisespin = R(r);

    ringsoftness = mix(1., 10., scale);
    ringweight = mix(1., 10., 1. - scale);
    brightness = mix(1.2, 0.8, ramp(13.));
}

// One step of a layer, col -> alpha col + beta, appended to the layer's map
// col -> a col + b.
void then(inout float a, inout vec3 b, in float alpha, in vec3 beta)
{
    a *= alpha;
    b = alpha * b + beta;
}

// One layer of the logo as the map col -> a col + b it applies to the colour of
// the layers below it: every step of a layer mixes the colour with colours of
// its own by weights of its own, so the whole layer is such a map.
void colorize(in vec2 uv, out float a, out vec3 b)
{
    a = 1.;
    b = c.yyy;

    uv += drift;
    uv *= zoom;
    uv = mix(uv, quarterturn * uv, turnblend);

    // Polar pair: radius (from beat 12 within tiles) and angle.
    vec2 y = vec2(mix(length(uv), length(mod(uv, tilesize) - 0.5 * tilesize), tileramp), atan(uv.y, uv.x));

    // Sector width and angular repetition.
    y.y = mod(y.y, dphi) - mix(0., 0.5 * dphi, sectorshift);
    uv = mix(uv, y.x * vec2(cos(y.y), sin(y.y)), polarramp);

    uv *= 1.1;
    float d;
    dvortex(uv, d);

    // Noise; thin negative lines where it crosses zero.
    float n;
    mfnoise(noisespin * uv, 2., 10000., 0.55, n);
    n = abs(n) - 0.01;

    // Logo fill.
    vec3 c1;
    palette(repeats * n, c1);
    float fill = sm(d);
    then(a, b, 1. - fill, fill * c1);

    // Noise lines: a wide dark shade, then the lines in black.
    then(a, b, 1. - 1.1 * sm(n / 25.), c.yyy);
    then(a, b, 1. - sm(n), c.yyy);

    // Disc opening from the centre, its radius varying with the angle.
    float bound = discradius(y.y);

    // Radial colour.
    float nr;
    float radius = length(uv);
    lfnoise(radius * c.xx, nr);
    palette(0.5 + 0.5 * nr, c1);

    // Inside the disc: brightened band around the noise lines, then glow.
    float band = sm(n / 125.), outside = sm(bound - radius);
    then(a, b, (1. + band) * (1. - outside) + outside, band * mix(2. * c1, 2. - 2. * c1, scale) * (1. - outside));
    float glow = sm(abs(n) / 5.), beyond = sm(4. * (bound - radius));
    then(a, b, (1. - glow) * (1. - beyond) + beyond, glow * 2. * c1 * (1. - beyond));

    // Ring of radius 0.55, blurred and full weight on the pulse.
    float ring = sm((abs(radius - 0.55) - 0.003) / ringsoftness) / ringweight;
    then(a, b, 1. - ring, ring * c1);

    // Second outline, 0.01 on either side of the logo's outline.
    float outline = sm(abs(abs(d) - 0.01) - 0.001) / ringweight;
    then(a, b, 1. - outline, outline * 4. * c1);

    // Brightness.
    then(a, b, brightness, c.yyy);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;

    beatclock();
    framevalues();
    float ra;
    rand(nbeats * c.xx, ra);

    // From beat 40 on: a new magnification at every beat.
    if(iTime > 40. * spb) uv /= 1. + 4. * ra;

    vec3 o = vec3(uv, 1.), dir = vec3(0., 0.1, -1.);

    // One layer before beat 16, twelve from beat 17; each layer is the ray's
    // point on the plane z = 0.1 i and paints over the layers before it. The
    // layers are taken from the top down: the colour is the sum of each
    // layer's own colours weighted by the product of the weights the layers
    // above it leave to the colour below, and once that product is 0 (a layer
    // filled with the logo) nothing below can show.
    float layers = mix(1., 12., ramp(16.));
    float turning = ramp(20.) * (1. - ramp(24.));
    float dxx;
    lfnoise((iTime - 5348.) * c.xx, dxx);
    vec3 col = c.yyy;
    float weight = 1.;
    // The top layer is the last i with i < layers; a loop that starts there
    // costs nothing for the layers above it, where a skipped pass still would.
    for(int i = int(ceil(layers)) - 1; i >= 0; --i)
    {
        float fi = float(i);
        float d = -(o.z - 0.1 * fi) / dir.z;
        vec3 x = o + d * dir;

        float r;
        lfnoise((iTime - x.z) * c.xx, r);
        float phi = mix(0., pi * r, turning);

        vec2 dx;
        dx.x = dxx;
        lfnoise((iTime + 4. * fi + 1337.) * c.xx, dx.y);

        float a;
        vec3 b;
        colorize(R(phi) * x.xy - 0.04 * dx, a, b);
        col += weight * b;
        weight *= a;
        // The head's test at the foot as well: a loop that only leaves at its head
        // runs its body once more on software GL, every lane masked.
        if(weight == 0. || i == 0) break;
    }

    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
