#version 130

// Leaf: a mirror-symmetric polar fold of a scrolling height field. The ground
// plane carries ridges along the borders of cells of three sizes, is lifted into
// hills by noise, coloured from the palette and lit through the field's normal.
// Every beat picks a new fold count, zoom, radial offset and turn; within a
// beat the pulse raises the ridges and turns the view slightly.

uniform float iTime;
uniform vec2 iResolution;

const vec3 c = vec3(1., 0., -1.);
const float pi = acos(-1.);
const float bpm = 136.;
const float spb = 60. / bpm;

// Beat pulse in [0, 1] and the number of whole beats elapsed, set once per
// fragment by mainImage and read by every function below.
float scale;
float nbeats;

// Pulse and beat index at a time: the pulse is 0 over the first and last fifth
// of a beat, rises over the second fifth, holds 1 from 0.4 to 0.6 of the beat
// and falls over the fourth fifth.
void beatclock(in float time, out float pulse, out float beats)
{
    float s = mod(time, spb) - 0.5 * spb;
    pulse = smoothstep(-0.3 * spb, -0.1 * spb, s) * (1. - smoothstep(0.1 * spb, 0.3 * spb, s));
    beats = (time - mod(time, spb)) / spb;
}

// Sine hash, values in [0, 1).
void rand(in vec2 x, out float n)
{
    x += 400.;
    n = fract(sin(dot(x, vec2(12.9898, 78.233))) * 43758.5453);
}

// Value noise in [-1, 1) with smooth interpolation between lattice corners.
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

// Octave sum of lfnoise from frequency d up to (not including) b, each octave
// weighted e times the previous one, normalised by the sum of the weights.
void mfnoise(in vec2 x, in float d, in float b, in float e, out float n)
{
    n = 0.;
    float a = 1.;
    float m = 0.;
    for(float f = d; f < b; f *= 2.)
    {
        float v;
        lfnoise(f * x, v);
        n += a * v;
        a *= e;
        m += 1.;
    }
    n *= (1. - e) / (1. - pow(e, m));
}

// Smooth minimum: dips below both distances by at most k/6 where they are equal.
void smoothmin(in float a, in float b, in float k, out float dst)
{
    float h = max(k - abs(a - b), 0.) / k;
    dst = min(a, b) - h * h * h * k / 6.;
}

// Union of two distance-material pairs; on equal distances the second wins.
void add(in vec2 sda, in vec2 sdb, out vec2 sdf)
{
    sdf = (sda.x < sdb.x) ? sda : sdb;
}

// Cell border distance with smoothed corners. Every lattice cell q owns the
// point q + (rand(q), rand(q - 1.3)); the nearest of the nine points around x
// is the cell's point pf, and the distances to the bisectors between pf and
// its eight neighbours are merged with smoothmin.
void dsmoothvoronoi(in vec2 x, out float d, out vec2 ind)
{
    vec2 y = floor(x);
    vec2 points[9];
    int nearest = 0;
    float best = 10.;
    for(int i = -1; i <= 1; ++i)
    {
        for(int j = -1; j <= 1; ++j)
        {
            int k = 3 * (i + 1) + (j + 1);
            vec2 q = y + vec2(float(i), float(j));
            float rx, ry;
            rand(q, rx);
            rand(q - 1.3, ry);
            points[k] = q + vec2(rx, ry);
            float l = length(x - points[k]);
            if(l < best)
            {
                best = l;
                nearest = k;
            }
        }
    }
    vec2 pf = points[nearest];
    float ret = 1.;
    for(int k = 0; k < 9; ++k)
    {
        if(k == nearest) continue;
        vec2 o = points[k] - pf;
        float e = length(0.5 * o - dot(x - pf, o) / dot(o, o) * o);
        smoothmin(ret, e, 0.2, ret);
    }
    d = ret;
    ind = pf;
}

// Distance to the slab of height h centred on z = 0, standing over the region
// where -d2d <= 0; measured outside only, so it is 0 inside the slab.
void zextrude(in float z, in float d2d, in float h, out float d)
{
    vec2 w = vec2(-d2d, abs(z) - 0.5 * h);
    d = length(max(w, 0.));
}

// The height field: ridged ground plane blended with raised cell borders of
// three sizes, lifted into hills.
void scene(in vec3 x, out vec2 sdf)
{
    x.y -= 0.3 * iTime;
    x.x -= 100.;

    float n;
    mfnoise(x.xy, 1., 100., 0.45, n);

    float v, d;
    vec2 ind;
    dsmoothvoronoi(12. * (x.xy - 0.01 * n), v, ind);
    v = abs(v / 12.) - 0.001;
    zextrude(x.z, -v, 0.01 * scale, d);
    smoothmin(d, x.z, mix(0.02, 0.06, scale), d);
    sdf = vec2(d, 1.);

    for(int i = 1; i <= 2; ++i)
    {
        float fi = float(i);
        dsmoothvoronoi(24. * fi * (x.xy - 0.005 * n), v, ind);
        v = abs(v / 24.) - 0.0005;
        zextrude(x.z, -v, 0.01 * scale, d);
        smoothmin(d, sdf.x, mix(0.01, 0.03 / fi, scale), d);
        add(sdf, vec2(d, 1.), sdf);
    }

    float hill;
    mfnoise(x.xy, 3., 5000., 0.25, hill);
    hill = 0.5 + 0.5 * hill;
    hill = abs(hill) - 0.03;
    sdf.x -= 1.3 * hill;
}

// Surface normal from forward differences of scene.
void normal(in vec3 x, out vec3 n, in float dx)
{
    vec2 s0, sx, sy, sz;
    scene(x, s0);
    scene(x + dx * c.xyy, sx);
    scene(x + dx * c.yxy, sy);
    scene(x + dx * c.yyx, sz);
    n = normalize(vec3(sx.x - s0.x, sy.x - s0.x, sz.x - s0.x));
}

// Antialiasing step: coverage 1 at d <= -1.5 pixels, 0 at d >= 1.5 pixels.
float sm(in float d)
{
    float u = clamp(0.5 - d * iResolution.y / 3., 0., 1.);
    return u * u * (3. - 2. * u);
}

// Eight-colour gradient with period 1, negative arguments included.
void palette(in float scale, out vec3 col)
{
    const vec3 colours[8] = vec3[8](
        vec3(0.88, 0.01, 0.42),
        vec3(0.36, 0.04, 0.47),
        vec3(0.41, 0.26, 0.91),
        vec3(0.18, 0.82, 0.82),
        vec3(0.37, 0.95, 0.18),
        vec3(0.79, 0.84, 0.06),
        vec3(0.89, 0.64, 0.04),
        vec3(0.93, 0.35, 0.02)
    );
    float k = floor(8. * scale);
    float f = 8. * scale - k;
    int i0 = clamp(int(mod(k, 8.)), 0, 7);
    int i1 = clamp(int(mod(k + 1., 8.)), 0, 7);
    col = mix(colours[i0], colours[i1], f);
}

// Surface colour at a ground point: palette noise, brightened away from the
// coarse and fine cell borders, fine borders in one drifting colour.
void colorize(in vec2 uv, out vec3 col)
{
    uv.y -= 0.3 * iTime;

    float n;
    mfnoise(uv, 1., 100., 0.45, n);

    float v;
    vec2 ind;
    dsmoothvoronoi(12. * (uv - 0.01 * n), v, ind);
    v = abs(v / 12.) - 0.001;

    float shade;
    lfnoise(uv - 0.1 * n, shade);
    palette(shade, col);
    col = mix(col, 2. * col, abs(v) - 0.001);

    dsmoothvoronoi(24. * (uv - 0.005 * n), v, ind);
    v = abs(v / 24.) - 0.001;
    col = mix(col, 2. * col, abs(v) - 0.001);

    float na;
    lfnoise(iTime * c.xx, na);
    na = 0.5 + 0.5 * na;
    vec3 border;
    palette(na, border);
    col = mix(col, border, sm(v));

    float q;
    mfnoise(uv, 3., 5000., 0.55, q);
    q = 0.5 + 0.5 * q;
    col = mix(col, 2. * col, q);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;

    // Polar form: radius and half the angle from the upward axis towards +x.
    uv = vec2(length(uv), 0.5 * atan(uv.x, uv.y));

    beatclock(iTime, scale, nbeats);
    float ra;
    rand(nbeats * c.xx, ra);

    uv.x += 0.1 + 0.1 * ra;
    uv *= 0.2 + ra;

    // Mirror fold of the angle into k sectors.
    float k = floor(3. + 8. * ra);
    float dp = pi / k;
    uv.y = abs(mod(uv.y, dp) - 0.5 * dp);

    float phi = pi / 8. * ra + 0.03 * scale * scale * scale;
    uv = mat2(cos(phi), sin(phi), -sin(phi), cos(phi)) * uv;

    // Camera above the plane, looking down.
    vec3 o = vec3(0., 0.1, 1.);
    vec3 r = c.xyy;
    vec3 u = cross(normalize(-o), r);
    vec3 t = uv.x * r + uv.y * u;
    vec3 dir = normalize(t - o);

    // March from the plane z = 0.01 in steps of at most 0.005.
    float d = -(o.z - 0.01) / dir.z;
    vec3 x;
    vec2 s;
    bool hit = false;
    for(int i = 0; i < 450; ++i)
    {
        x = o + d * dir;
        scene(x, s);
        if(s.x < 1.e-4)
        {
            hit = true;
            break;
        }
        d += min(s.x, 0.005);
    }

    vec3 col = c.yyy;
    if(hit)
    {
        vec3 n;
        normal(x, n, 5.e-4);
        vec3 l = normalize(x + 0.1 * n);

        colorize(x.xy - x.z, col);

        vec2 cc;
        lfnoise((2. * x.z + iTime) * c.xx, cc.x);
        lfnoise((x.z + 2. * iTime + 1337.) * c.xx, cc.y);
        cc = 0.5 + 0.5 * cc;

        vec3 c0;
        palette(cc.x, c0);
        col = mix(col, c0, clamp(0.5 * abs(n.x + n.y + n.z), 0., 1.));

        vec3 c1;
        palette(cc.y, c1);
        c1 *= c1;
        col = mix(col, c1, clamp(0.5 * abs(n.x + n.y), 0., 1.));

        float specular = dot(reflect(l, n), dir);
        col = 0.1 * col + 0.2 * col * dot(l, n) + 1.4 * col * specular * specular;
    }

    fragColor = vec4(col, 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
