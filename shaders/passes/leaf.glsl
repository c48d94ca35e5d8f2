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
    float h = max(1. - abs(a - b) * (1. / k), 0.);
    dst = min(a, b) - h * h * h * (k / 6.);
}

// smoothmin per component.
void smoothmin(in vec3 a, in vec3 b, in float k, out vec3 dst)
{
    vec3 h = max(1. - abs(a - b) * (1. / k), 0.);
    dst = min(a, b) - h * h * h * (k / 6.);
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
    float best = 100.;
    // The nearest point is kept as it is found: reading it back from the array by
    // its index would keep the array in memory instead of in registers. Squared
    // distances order the points as their distances do.
    vec2 pf;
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
            vec2 dp = x - points[k];
            float l = dot(dp, dp);
            if(l < best)
            {
                best = l;
                nearest = k;
                pf = points[k];
            }
        }
    }
    // The distance from x to the bisector of pf and p is
    // |dot(x - (pf + p) / 2, o)| / |o| with o = p - pf. The nearest point itself
    // gets a distance that leaves the smooth minimum as it is (selected rather
    // than skipped, so that no lane waits on a branch).
    float ret = 1.;
    vec2 xf = x - pf;
    for(int k = 0; k < 9; ++k)
    {
        vec2 o = points[k] - pf;
        float oo = dot(o, o);
        float e = abs(0.5 * oo - dot(xf, o)) * inversesqrt(oo);
        e = k == nearest ? 10. : e;
        smoothmin(ret, e, 0.2, ret);
    }
    d = ret;
    ind = pf;
}

// lfnoise's interpolation of the four corner values of a lattice cell.
float cellnoise(in vec2 t, in float r00, in float r10, in float r01, in float r11)
{
    vec2 f = fract(t);
    vec2 w = f * f * (3. - 2. * f);
    float a = -1. + 2. * mix(r00, r01, w.y);
    float b = -1. + 2. * mix(r10, r11, w.y);
    return mix(a, b, w.x);
}

// lfnoise at t and at two points tx and ty a little way from t along +x and +y
// (tx.y == t.y, ty.x == t.x, both less than one cell away): the cells of the
// three points lie in a 3 x 2 and a 2 x 3 block of lattice corners around t's
// cell, so 8 hashes serve the 12 corners.
void lfnoise3(in vec2 t, in vec2 tx, in vec2 ty, out vec3 n)
{
    vec2 i = floor(t);
    float r00, r10, r01, r11, r20, r21, r02, r12;
    rand(i, r00);
    rand(i + c.xy, r10);
    rand(i + c.yx, r01);
    rand(i + c.xx, r11);
    rand(i + vec2(2., 0.), r20);
    rand(i + vec2(2., 1.), r21);
    rand(i + vec2(0., 2.), r02);
    rand(i + vec2(1., 2.), r12);
    n.x = cellnoise(t, r00, r10, r01, r11);
    bool nx = floor(tx.x) > i.x;
    n.y = cellnoise(tx, nx ? r10 : r00, nx ? r20 : r10, nx ? r11 : r01, nx ? r21 : r11);
    bool ny = floor(ty.y) > i.y;
    n.z = cellnoise(ty, ny ? r01 : r00, ny ? r11 : r10, ny ? r02 : r01, ny ? r12 : r11);
}

// mfnoise at the three points of lfnoise3 (x and its neighbours xx and xy
// along +x and +y), for octaves whose cells are wider than the neighbours' step.
void mfnoise3(in vec2 x, in vec2 xx, in vec2 xy, in float d, in float b, in float e, out vec3 n)
{
    n = c.yyy;
    float a = 1.;
    float m = 0.;
    for(float f = d; f < b; f *= 2.)
    {
        vec3 v;
        lfnoise3(f * x, f * xx, f * xy, v);
        n += a * v;
        a *= e;
        m += 1.;
    }
    n *= (1. - e) / (1. - pow(e, m));
}

// dsmoothvoronoi at x and at two points near it, with the nine cell points
// around x's cell shared by all three. A neighbour in another cell than x's
// sees its points from x's block; its nearest point and nearest borders are
// among them unless the points crowd to one side.
void dsmoothvoronoi3(in vec2 x, in vec2 xx, in vec2 xy, out vec3 d)
{
    vec2 y = floor(x);
    vec2 points[9];
    for(int i = -1; i <= 1; ++i)
    {
        for(int j = -1; j <= 1; ++j)
        {
            vec2 q = y + vec2(float(i), float(j));
            float rx, ry;
            rand(q, rx);
            rand(q - 1.3, ry);
            points[3 * (i + 1) + (j + 1)] = q + vec2(rx, ry);
        }
    }
    // The three points' searches and merges are worked out side by side in the
    // components of vec3 values: each component takes the same steps as one
    // point alone, and the three sequential merges interleave instead of waiting
    // on each other.
    vec3 px = vec3(x.x, xx.x, xy.x);
    vec3 py = vec3(x.y, xx.y, xy.y);
    vec3 nearest = vec3(0.);
    vec3 best = vec3(100.);
    vec3 pfx, pfy;
    for(int k = 0; k < 9; ++k)
    {
        vec3 dx = px - points[k].x;
        vec3 dy = py - points[k].y;
        vec3 l = dx * dx + dy * dy;
        bvec3 nearer = lessThan(l, best);
        best = mix(best, l, nearer);
        nearest = mix(nearest, vec3(float(k)), nearer);
        pfx = mix(pfx, vec3(points[k].x), nearer);
        pfy = mix(pfy, vec3(points[k].y), nearer);
    }
    vec3 ret = vec3(1.);
    vec3 pqx = px - pfx;
    vec3 pqy = py - pfy;
    for(int k = 0; k < 9; ++k)
    {
        vec3 ox = points[k].x - pfx;
        vec3 oy = points[k].y - pfy;
        vec3 oo = ox * ox + oy * oy;
        vec3 e = abs(0.5 * oo - (pqx * ox + pqy * oy)) * inversesqrt(oo);
        e = mix(e, vec3(10.), equal(nearest, vec3(float(k))));
        smoothmin(ret, e, 0.2, ret);
    }
    d = ret;
}

// Distance to the slab of height h centred on z = 0, standing over the region
// where -d2d <= 0; measured outside only, so it is 0 inside the slab.
void zextrude(in float z, in float d2d, in float h, out float d)
{
    vec2 w = vec2(-d2d, abs(z) - 0.5 * h);
    d = length(max(w, 0.));
}

// The parts of the height field that depend only on the ground position: the
// three cell-border distances and the hill height, in that order. They are
// worked out at xy and at its neighbours dx away along +x and +y (the ground
// values of the normal's forward differences) from shared lattice hashes.
void sceneplane3(in vec2 xy, in float dx, out vec4 plane, out vec4 planex, out vec4 planey)
{
    vec2 xx = vec2(xy.x + dx, xy.y);
    vec2 xy2 = vec2(xy.x, xy.y + dx);
    xy.y -= 0.3 * iTime;
    xy.x -= 100.;
    xx.y -= 0.3 * iTime;
    xx.x -= 100.;
    xy2.y -= 0.3 * iTime;
    xy2.x -= 100.;

    vec3 n;
    mfnoise3(xy, xx, xy2, 1., 100., 0.45, n);

    vec3 v;
    dsmoothvoronoi3(12. * (xy - 0.01 * n.x), 12. * (xx - 0.01 * n.y), 12. * (xy2 - 0.01 * n.z), v);
    vec3 p = abs(v / 12.) - 0.001;
    plane.x = p.x;
    planex.x = p.y;
    planey.x = p.z;

    for(int i = 1; i <= 2; ++i)
    {
        float fi = float(i);
        dsmoothvoronoi3(24. * fi * (xy - 0.005 * n.x), 24. * fi * (xx - 0.005 * n.y),
                        24. * fi * (xy2 - 0.005 * n.z), v);
        p = abs(v / 24.) - 0.0005;
        plane[i] = p.x;
        planex[i] = p.y;
        planey[i] = p.z;
    }

    // The hill's octaves up to 768 cycles share their hashes. The last two
    // (1536 and 3072 cycles, weights 0.25^9 and 0.25^10) are left out: they move
    // the height by less than 2e-6 and the normal by well under a percent (a
    // colour by at most 5/255 at the 640 x 360 scan, 0.2 % of the pixels by more
    // than 4/255 against the first version of this pass); the sum keeps the
    // normalisation of all eleven.
    vec3 hill = c.yyy;
    float a = 1.;
    const float e = 0.25;
    for(float f = 3.; f < 1000.; f *= 2.)
    {
        vec3 h;
        lfnoise3(f * xy, f * xx, f * xy2, h);
        hill += a * h;
        a *= e;
    }
    hill *= (1. - e) / (1. - pow(e, 11.));
    hill = 0.5 + 0.5 * hill;
    vec3 w = abs(hill) - 0.03;
    plane.w = w.x;
    planex.w = w.y;
    planey.w = w.z;
}

// The height field at height z over the ground values of sceneplane3: ridged
// ground plane blended with raised cell borders of three sizes, lifted into
// hills.
void sceneheight(in float z, in vec4 plane, out vec2 sdf)
{
    float d;
    zextrude(z, -plane.x, 0.01 * scale, d);
    smoothmin(d, z, mix(0.02, 0.06, scale), d);
    sdf = vec2(d, 1.);

    for(int i = 1; i <= 2; ++i)
    {
        float fi = float(i);
        zextrude(z, -plane[i], 0.01 * scale, d);
        smoothmin(d, sdf.x, mix(0.01, 0.03 / fi, scale), d);
        add(sdf, vec2(d, 1.), sdf);
    }

    sdf.x -= 1.3 * plane.w;
}

// Surface normal from forward differences of the height field at x, where it is
// s0 over the ground values plane; planex and planey are the ground values dx
// away along +x and +y (same height), and the step along z keeps the ground
// position, so only its height part is evaluated again.
void normal(in vec3 x, in vec2 s0, in vec4 plane, in vec4 planex, in vec4 planey, out vec3 n, in float dx)
{
    vec2 sx, sy, sz;
    sceneheight(x.z, planex, sx);
    sceneheight(x.z, planey, sy);
    sceneheight(x.z + dx, plane, sz);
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

    // The brightness noise's octaves from 192 cycles on (weights 0.55^6 and
    // below) are left out: they move the colour by a mean of a tenth of 1/255
    // (a few pixels by more); the sum keeps the normalisation of all eleven.
    float q = 0.;
    float a = 1.;
    const float e = 0.55;
    for(float f = 3.; f < 100.; f *= 2.)
    {
        float v;
        lfnoise(f * uv, v);
        q += a * v;
        a *= e;
    }
    q *= (1. - e) / (1. - pow(e, 11.));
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
    vec4 plane, planex, planey;
    bool hit = false;
    // Each step also works out the ground values of the normal's differences:
    // nearly every ray stops at its first step, and the three share their
    // lattice hashes.
    const float dx = 5.e-4;
    for(int i = 0; i < 450; ++i)
    {
        x = o + d * dir;
        sceneplane3(x.xy, dx, plane, planex, planey);
        sceneheight(x.z, plane, s);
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
        normal(x, s, plane, planex, planey, n, dx);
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
