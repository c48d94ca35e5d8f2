#version 130

// Fractal: an orbit-trap picture of a folding map. Every pixel starts an orbit
// of ten steps; orbits that leave the radius 2 are black, the others are
// coloured by three traps that record how near the orbit comes to level lines
// of three cell-distance patterns. The map blends through six target formulas
// over the scene, the view pulses and turns on the beat and takes a new zoom
// at every beat, and the picture fades to black from 28 s to 29 s.

uniform float iTime;
uniform vec2 iResolution;
// The table of lattice hashes (shaders/passes/fractal_hash_table.glsl): the
// traps' hashes at integer lattice points, read instead of evaluated.
uniform highp sampler2D iFractalHashes;

const vec3 c = vec3(1., 0., -1.);
const float pi = acos(-1.);
const float bpm = 136.;
const float spb = 60. / bpm;

// Beat pulse in [0, 1] and the number of whole beats elapsed, set once per
// fragment by mainImage.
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

// The table's texel at texel coordinates t (a texel's centre), read with
// nearest filtering at level 0: on software GL a filtered read of normalised
// coordinates costs less than texelFetch, and picks the same texel.
vec4 tabletexel(in vec2 t)
{
    return textureLod(iFractalHashes, t * vec2(1. / 64., 1. / 192.), 0.);
}

// The centre of the table texel of lattice point q in the band of rows that
// starts at row `rows`. The lattice points the traps reach lie within 32 of the
// origin (the orbit stays inside the radius 2); the texel is kept margin texels
// off the table's edges.
vec2 latticetexel(in vec2 q, in float rows, in float margin)
{
    return clamp(q + 32., margin, 63. - margin) + vec2(0.5, 0.5 + rows);
}

// The table texel of lattice point q: rows 0 gives the cell points of q and of
// the cell above it, rows 64 the corners of the value-noise cell at q, rows 128
// the cell points of q and of the cell to its right.
vec4 latticehashes(in vec2 q, in int rows)
{
    return tabletexel(latticetexel(q, float(rows), 0.));
}

// lfnoise with its four corner hashes read from the table, in one texel.
void latticenoise(in vec2 t, out float n)
{
    vec2 i = floor(t);
    vec2 f = fract(t);
    vec2 w = f * f * (3. - 2. * f);
    vec4 r = latticehashes(i, 64);
    float a = -1. + 2. * mix(r.x, r.z, w.y);
    float b = -1. + 2. * mix(r.y, r.w, w.y);
    n = mix(a, b, w.x);
}

// Smooth minimum, per component: dips below both distances by at most k/6
// where they are equal. The cube of the overlap k - |a - b| is scaled once, by
// 1 / (6 k^2).
void smoothmin(in vec3 a, in vec3 b, in float k, out vec3 dst)
{
    vec3 h = max(k - abs(a - b), 0.);
    dst = min(a, b) - h * h * h * (1. / (6. * k * k));
}

// The hashes of the cell points of the 3 x 3 cells around lattice point y, from
// five table texels at fixed offsets from y's own (kept off the table's edges,
// which the traps never reach): three texels of two cells above each other for
// the lower two rows, one of two cells side by side and one more for the top
// row. Cell (i, j) is entry 3 (i + 1) + (j + 1).
void cellhashes(in vec2 y, out vec2 hashes[9])
{
    vec2 base = latticetexel(y, 0., 1.);
    vec4 column0 = tabletexel(base + vec2(-1., -1.));
    vec4 column1 = tabletexel(base + vec2(0., -1.));
    vec4 column2 = tabletexel(base + vec2(1., -1.));
    vec4 top01 = tabletexel(base + vec2(-1., 1. + 128.));
    vec2 top2 = tabletexel(base + vec2(1., 1.)).xy;
    hashes = vec2[9](column0.xy, column0.zw, top01.xy, column1.xy, column1.zw, top01.zw, column2.xy, column2.zw,
                     top2);
}

// Cell border distance with smoothed corners, for three points at once (one
// per component of the result). Every lattice cell q owns the point
// q + (rand(q), rand(q - 1.3)); the nearest of the nine points around x is the
// cell's point pf, and the distances to the bisectors between pf and its eight
// neighbours are merged with smoothmin. The three points' patterns are worked
// out side by side in the components of vec3 values: each component takes the
// same steps as a pattern worked out alone, and the three sequential merges
// interleave instead of waiting on each other.
vec3 dsmoothvoronoi3(in vec2 xa, in vec2 xb, in vec2 xc)
{
    // The points are taken relative to the corner y of x's cell: f and the points
    // then lie within 2 of the origin, where floats are finer than at x.
    vec2 ya = floor(xa), yb = floor(xb), yc = floor(xc);
    vec3 fx = vec3(xa.x, xb.x, xc.x) - vec3(ya.x, yb.x, yc.x);
    vec3 fy = vec3(xa.y, xb.y, xc.y) - vec3(ya.y, yb.y, yc.y);
    vec2 ha[9], hb[9], hc[9];
    cellhashes(ya, ha);
    cellhashes(yb, hb);
    cellhashes(yc, hc);
    vec3 px[9], py[9];
    vec3 dists[9];
    vec3 best = vec3(100.);
    // The nearest point is kept as it is found: reading it back from the arrays
    // by its index would keep them in memory instead of in registers. Squared
    // distances order the points as their distances do.
    vec3 pfx, pfy;
    for(int i = -1; i <= 1; ++i)
    {
        for(int j = -1; j <= 1; ++j)
        {
            int k = 3 * (i + 1) + (j + 1);
            px[k] = float(i) + vec3(ha[k].x, hb[k].x, hc[k].x);
            py[k] = float(j) + vec3(ha[k].y, hb[k].y, hc[k].y);
            vec3 dx = fx - px[k];
            vec3 dy = fy - py[k];
            vec3 l = dx * dx + dy * dy;
            dists[k] = l;
            bvec3 nearer = lessThan(l, best);
            best = mix(best, l, nearer);
            pfx = mix(pfx, px[k], nearer);
            pfy = mix(pfy, py[k], nearer);
        }
    }
    // The distance from x to the bisector of pf and p is
    // (|x - p|^2 - |x - pf|^2) / (2 |o|) with o = p - pf, from the squared
    // distances of the search (never negative: pf is the nearest). The nearest
    // point itself (the one point with o = 0, as no two cells share a point) gets
    // a distance that leaves the smooth minimum as it is (selected rather than
    // skipped, so that no lane waits on a branch).
    // The merge runs on twice the distances with twice the smoothing width, which
    // leaves out the halving of every bisector distance: doubling is exact, so the
    // halved result is the same. The first bisector meets only the start value 2
    // and is merged by a plain minimum: the smooth one differs from it only where
    // that bisector lies beyond 1.6, and there a nearer bisector later in the
    // merge replaces the value whole (no frame of the scene changes).
    vec3 ret = vec3(2.);
    for(int k = 0; k < 9; ++k)
    {
        vec3 ox = px[k] - pfx;
        vec3 oy = py[k] - pfy;
        vec3 oo = ox * ox + oy * oy;
        vec3 e = (dists[k] - best) * inversesqrt(oo);
        e = mix(e, vec3(20.), equal(oo, vec3(0.)));
        if(k == 0)
            ret = min(ret, e);
        else
            smoothmin(ret, e, 0.4, ret);
    }
    return 0.5 * ret;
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

// Complex product.
vec2 cmul(in vec2 a, in vec2 b)
{
    return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

// 0 before beat k, rising linearly during beat k, 1 from beat k + 1 on.
float ramp(in float k)
{
    return clamp((iTime - k * spb) / spb, 0., 1.);
}

// The frame's time noise pair, each component in [-1, 1).
void timenoise(out vec2 na)
{
    lfnoise(iTime * c.xx, na.x);
    lfnoise((iTime + 1337.) * c.xx, na.y);
}

// z - period * floor(z / period) per component. A period component of 0 has
// no remainder; there the value is 0, the limit of the remainder as the period
// shrinks to 0 (the remainder always lies between 0 and the period). The same
// value is used where a period so small that z / period overflows would give
// an infinite or undefined remainder, so the fold stays finite.
void wrapmod(in vec2 z, in vec2 period, out vec2 m)
{
    vec2 r = z - period * floor(z / period);
    bvec2 usable = lessThanEqual(abs(r), 2. * abs(period));
    usable = bvec2(usable.x && period.x != 0., usable.y && period.y != 0.);
    m = mix(c.yy, r, usable);
}

// Square root of the trap values. A trap value is negative inside the thin
// band around its level line, that is on the line; there the orbit point has
// reached the line and its trap distance is 0.
void traproot(in vec3 da, out vec3 root)
{
    root = sqrt(max(da, 0.));
}

// The map's step from z: the square plus cc^2, then folded by the remainder of
// the blended target formula ta. It needs the frame's time noise ln, the blend
// weights of the six formulas and sin(cc), which hold for the whole orbit.
vec2 orbitstep(in vec2 z, in vec2 cc, in vec2 cc2, in vec2 sincc, in vec2 ln, in float r10, in float r20,
               in float r30, in float r40, in float r50)
{
    z = cmul(z, z) + cc2;

    vec2 z2 = cmul(z, z);
    vec2 ta = cc * z * z;
    ta = mix(ta, cc * z, r10);
    ta = mix(ta, cc * z2 + cc, r20);
    ta = mix(ta, cc * z2 + cc * z, r30);
    ta = mix(ta, sincc * z, r40);
    ta = mix(ta, z2 + cc, r50);
    ta += 0.1 * ln;

    vec2 m;
    wrapmod(z, ta, m);
    return mix(c.yy, ta, 0.5 + 0.5 * ln.x) + abs(m - 0.5 * ta);
}

// Runs the orbit of the start value cc for ten steps under the frame's time
// noise ln; returns the three trap values, or (0, 0, 0) when the orbit leaves
// the radius 2.
vec3 orbittraps(in vec2 cc, in vec2 ln)
{
    vec2 cc2 = cmul(cc, cc);
    // The blend weights of the six target formulas and sin(cc) hold for the
    // whole orbit.
    float r10 = ramp(10.), r20 = ramp(20.), r30 = ramp(30.), r40 = ramp(40.), r50 = ramp(50.);
    vec2 sincc = sin(cc);

    // The orbit does not depend on the traps, so whether it leaves the radius is
    // known from the cheap steps alone, before any trap is evaluated: an orbit
    // that leaves at any step is black whatever its traps were.
    // Its points are kept for the traps.
    vec2 z = c.yy;
    vec2 orbit[10];
    for(int i = 0; i < 10; ++i)
    {
        z = orbitstep(z, cc, cc2, sincc, ln, r10, r20, r30, r40, r50);
        orbit[i] = z;
        if(dot(z, z) > 4.) return c.yyy;
    }

    // The traps of the orbit that stays inside. The square root is monotonic, so
    // the root of the least trap value is the least of their roots: one root at
    // the end instead of one per step. The loop's exit is tested at its foot as
    // well: a loop whose only exit is at its head runs its body once more on
    // software GL, with every lane masked, after the last step.
    vec3 dist = vec3(1.e8);
    for(int i = 0; i < 10; ++i)
    {
        z = orbit[i];
        float se;
        latticenoise(z, se);
        vec3 w = dsmoothvoronoi3(12. * z - se, 4.3 * z + se, 3.3 * z - se);
        vec3 da = vec3(abs(w.x - 0.001) - 0.001, abs(w.y - 0.1) - 0.001, abs(w.z - 0.01) - 0.0001);
        dist = min(dist, da);
        if(i >= 9) break;
    }
    traproot(dist, dist);
    return sqrt(dist);
}

// The traps of the orbit of cc under the frame's own time noise.
vec3 iterate(in vec2 cc)
{
    vec2 ln;
    timenoise(ln);
    return orbittraps(cc, ln);
}

// Start value of the orbit of a pixel: the centred coordinates, pulsed and
// turned on the beat, moved by the time noise and zoomed by the beat's random
// factor.
void startvalue(in vec2 fragCoord, in vec2 na, out vec2 uv)
{
    uv = (fragCoord - 0.5 * iResolution) / iResolution.y;
    float pulse = scale * scale * scale;
    uv *= mix(1., 1.1, pulse);
    float phi = 0.03 * pulse;
    uv = mat2(cos(phi), sin(phi), -sin(phi), cos(phi)) * uv;
    uv += 0.1 * na;
    float r;
    rand(nbeats * c.xx, r);
    uv *= 1.5 + r;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    // From 29 s on the fade has reached black: the whole frame is black, and no
    // orbit needs to be run.
    if(iTime >= 29.)
    {
        fragColor = vec4(c.yyy, 1.);
        return;
    }

    beatclock(iTime, scale, nbeats);
    vec2 na;
    timenoise(na);

    vec2 uv;
    startvalue(fragCoord, na, uv);

    vec3 fa = orbittraps(uv, na);
    fa = mix(1.4, 1.7, scale) * fa * fa;

    vec3 c1, c2, c3;
    palette(4. * fa.x * na.x, c1);
    palette(3. * fa.y * na.y, c2);
    palette(2. * fa.z * na.x, c3);

    vec3 col = mix(c.yyy, c2, fa.x * fa.y * fa.z);
    col = mix(col, c3, fa.y * fa.x);
    col = mix(col, c1, fa.z);
    col *= 3.;

    // Beat highlight: where fa.y is below 0.2 scale the colour doubles.
    col = mix(col, 2. * col, sm((abs(fa.y) - 0.2 * scale) / 12.));

    col = mix(col, c.yyy, clamp(iTime - 28., 0., 1.));
    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
