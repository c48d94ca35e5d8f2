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

// Signed distance to the logo outline, negative inside (even-odd rule on the
// number of segments that an upward ray from x meets).
void dvortex(in vec2 x, out float ret)
{
    ret = 1.;
    int crossings = 0;
    for(int i = 0; i < npts; i += 4)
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
    if(crossings - 2 * (crossings / 2) == 1) ret = -ret;
}

// One layer of the logo painted over col.
void colorize(in vec2 uv, inout vec3 col)
{
    float na, nb;

    // Drift.
    lfnoise((iTime + 1337.) * c.xx, na);
    lfnoise((iTime + 2337.) * c.xx, nb);
    uv += 0.2 * vec2(na, nb);

    // Per-beat zoom.
    float size;
    rand(nbeats * c.xx + 3337., size);
    uv *= 1. + size;

    // Quarter turn, blended in during the third second.
    float phi = pi / 4. + 0.03 * scale * scale * scale;
    uv = mix(uv, R(phi) * uv, clamp(iTime - 2., 0., 1.));

    // Per-beat values.
    float ra, rb;
    rand(nbeats * c.xx, ra);
    ra = floor(1. + 4. * ra);
    lfnoise(iTime * c.xx, rb);
    rb = 0.8 + 0.2 * rb;

    // Polar pair: radius (from beat 12 within tiles of side rb) and angle.
    vec2 y = vec2(mix(length(uv), length(mod(uv, rb) - 0.5 * rb), ramp(12.)), atan(uv.y, uv.x));

    // Sector width and angular repetition.
    float dphi = mix(pi / 2., pi / 4., ramp(8.));
    dphi = mix(dphi, pi / ra, ramp(9.));
    y.y = mod(y.y, dphi) - mix(0., 0.5 * dphi, ramp(7.));
    uv = mix(uv, y.x * vec2(cos(y.y), sin(y.y)), ramp(2.));

    uv *= 1.1;
    float d;
    dvortex(uv, d);

    // Noise, spun by a value that changes every twelfth of a second until
    // beat 16; thin negative lines where it crosses zero.
    float r;
    rand((floor(12. * iTime) / 12.) * c.xx, r);
    r *= mix(2. * pi, 0., ramp(16.));
    float n;
    mfnoise(R(r) * uv, 2., 10000., 0.55, n);
    n = abs(n) - 0.01;

    // Logo fill.
    vec3 c1;
    palette(ra * n, c1);
    col = mix(col, c1, sm(d));

    // Noise lines: a wide dark shade, then the lines in black.
    col = mix(col, c.yyy, 1.1 * sm(n / 25.));
    col = mix(col, c.yyy, sm(n));

    // Disc opening from the centre, its radius varying with the angle.
    float b;
    mfnoise((y.y - 1337.) * c.xx, 1., 100., 0.65, b);
    b = 0.5 + 0.5 * b;
    float bound = mix(0., 0.55, clamp((b * iTime - spb) / spb, 0., 1.));

    // Radial colour.
    float nr;
    lfnoise(length(uv) * c.xx, nr);
    palette(0.5 + 0.5 * nr, c1);

    // Inside the disc: brightened band around the noise lines, then glow.
    col = mix(mix(col, 2. * col + mix(2. * c1, 2. - 2. * c1, scale), sm(n / 125.)), col, sm(bound - length(uv)));
    col = mix(mix(col, 2. * c1, sm(abs(n) / 5.)), col, sm(4. * (bound - length(uv))));

    // Ring of radius 0.55, blurred and full weight on the pulse.
    col = mix(col, c1, sm((abs(length(uv) - 0.55) - 0.003) / mix(1., 10., scale)) / mix(1., 10., 1. - scale));

    // Second outline, 0.01 on either side of the logo's outline.
    col = mix(col, 4. * c1, sm(abs(abs(d) - 0.01) - 0.001) / mix(1., 10., 1. - scale));

    // Brightness.
    col *= mix(1.2, 0.8, ramp(13.));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;

    beatclock();
    float ra;
    rand(nbeats * c.xx, ra);

    // From beat 40 on: a new magnification at every beat.
    if(iTime > 40. * spb) uv /= 1. + 4. * ra;

    vec3 o = vec3(uv, 1.), dir = vec3(0., 0.1, -1.), col = c.yyy;

    // One layer before beat 16, twelve from beat 17; each layer is the ray's
    // point on the plane z = 0.1 i and paints over the layers before it.
    float layers = mix(1., 12., ramp(16.));
    for(int i = 0; i < 12; ++i)
    {
        float fi = float(i);
        if(fi >= layers) break;
        float d = -(o.z - 0.1 * fi) / dir.z;
        vec3 x = o + d * dir;

        float r;
        lfnoise((iTime - x.z) * c.xx, r);
        float phi = mix(0., pi * r, ramp(20.) * (1. - ramp(24.)));

        vec2 dx;
        lfnoise((iTime - 5348.) * c.xx, dx.x);
        lfnoise((iTime + 4. * fi + 1337.) * c.xx, dx.y);

        colorize(R(phi) * x.xy - 0.04 * dx, col);
    }

    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
