#version 130

// Post pass: starts from the scene picture and may replace a pixel with the
// emblem (a carved cube spinning near the top left corner while its noise
// gate is open) or, from 61.233 to 72.385 s, with the cell mosaic (one lit
// sphere per cell, sized and coloured by the picture). A scanline tint is
// added to every pixel last.

uniform float iFSAA;
uniform vec2 iResolution;
uniform sampler2D iChannel0;
uniform float iTime;

const vec3 c = vec3(1., 0., -1.);

// The full pass draws the emblem and the mosaic. The frame pipeline also builds it with
// this defined to 0 (the scene colour and the tint only) for the parts of the window and
// the times where neither can change a pixel.
#ifndef POST_EMBLEM_AND_MOSAIC
#define POST_EMBLEM_AND_MOSAIC 1
#endif
const float pi = acos(-1.);

// Start and end of the mosaic window in seconds.
const float mosaicStart = 61.233;
const float mosaicEnd = 72.385;

// Mosaic cell size in screen heights.
float size = 0.;

// Beat count for the lift factor: the mosaic window mapped onto the count's
// rising-and-falling range, so the lift is 0 at both ends of the window,
// reaches 1 after an eighth of it and settles back over the rest.
float nbeats = 0.;

// Lift factor of the cell spheres, in [0, 1].
float iScale = 0.;

void lfnoise(in vec2 t, out float n);
void dvoronoi(in vec2 x, out float d, out vec2 p, out float control_distance);
void nearest_controlpoint(in vec2 x, out vec2 p);
void hash22(in vec2 p, out vec2 d);
void normal(in vec3 x, out vec3 n, in float dx);
void rot3(in vec3 p, out mat3 rot);
void dbox3(in vec3 x, in vec3 b, out float d);

// Cuts the box of half-extents b about centre from the solid; material 2
// marks the walls of the cuts.
void cut(in vec3 x, in vec3 centre, in vec3 b, inout vec2 sdf)
{
    float dk;
    dbox3(x - centre, b, dk);
    sdf.x = max(-dk, sdf.x);
    if(sdf.x >= dk) sdf.y = 2.;
}

// Emblem: a cube of half-size 0.2 carved by ten boxes.
void scene(in vec3 x, out vec2 sdf)
{
    dbox3(x, vec3(0.2), sdf.x);
    sdf.y = 1.;

    // Through the cube along y.
    cut(x, vec3(0.1, 0., 0.), vec3(0.02, 0.3, 0.12), sdf);
    cut(x, vec3(0.05, 0., 0.1), vec3(0.07, 0.3, 0.02), sdf);
    cut(x, vec3(0., 0., 0.), vec3(0.02, 0.3, 0.1), sdf);
    cut(x, vec3(-0.05, 0., -0.1), vec3(0.07, 0.3, 0.02), sdf);
    cut(x, vec3(-0.1, 0., 0.1), vec3(0.02, 0.3, 0.02), sdf);

    // Along x.
    cut(x, vec3(0., 0., -0.04), vec3(0.3, 0.02, 0.08), sdf);
    cut(x, vec3(0., 0., 0.1), vec3(0.3, 0.02, 0.02), sdf);

    // Along z, mirrored in y, y and x.
    cut(vec3(x.x, abs(x.y), x.z), vec3(0., 0.05, 0.), vec3(0.1, 0.03, 0.3), sdf);
    cut(vec3(x.x, abs(x.y), x.z), vec3(0.06, 0.1, 0.), vec3(0.08, 0.021, 0.3), sdf);
    cut(vec3(abs(x.x), x.y, x.z), vec3(0.119, 0., 0.), vec3(0.021, 0.08, 0.3), sdf);
}

// Picture colour at a point in screen coordinates (x from 0 to a, y 0 to 1).
vec3 picture(in vec2 us)
{
    float a = iResolution.x / iResolution.y;
    return textureLod(iChannel0, us / vec2(a, 1.), 0.).rgb;
}

// Mosaic: one sphere per cell, centred on the cell's control point at a
// noise height, its radius growing with the picture's brightness there.
void scene2(in vec3 x, out vec2 sdf)
{
    float dd, vn;
    vec2 vi;
    dvoronoi(x.xy / size, dd, vi, vn);
    vec2 yi = vi * size;
    vec3 y = vec3(x.xy - yi, x.z);

    float n;
    lfnoise(4. * (yi - 0.5 * iTime), n);
    lfnoise(vec2(12. * n * yi.x - 0.8 - 0.2 * n, 12. * yi.y), n);
    n *= iScale;

    float b = length(picture(yi)) / sqrt(3.);

    sdf = vec2(length(y - vec3(0., 0., 0.05 * n)) - size * vn * mix(1., 4., b), 1.);
}

// Mean of the picture over the resolve tap grid (k x k taps spanning
// +-1.5 pixels) around a point in screen coordinates.
vec3 cellColour(in vec2 yi)
{
    float a = iResolution.x / iResolution.y;
    int k = max(int(floor(sqrt(max(iFSAA, 1.)) + 0.5)), 1);
    float fk = float(k);
    vec3 sum = c.yyy;
    for(int i = 0; i < k; ++i)
    {
        for(int j = 0; j < k; ++j)
        {
            vec2 tap = vec2(float(i), float(j)) - 0.5 * (fk - 1.);
            sum += textureLod(iChannel0, yi / vec2(a, 1.) + tap * 3. / max(fk - 1., 1.) / iResolution, 0.).rgb;
        }
    }
    return sum / (fk * fk);
}

// Emblem ray of the pixel: the eye o and direction dir of the camera that spins the cube
// about uv = (-0.45 a, 0.45), and d, where the ray enters the cube's box (100 if it misses
// the box, 3 while the noise gate is closed). The emblem is drawn where d <= 2.
void emblemEntry(in vec2 uv, in float a, out vec3 o, out vec3 dir, out float d)
{
    // Emblem camera.
    mat3 R;
    rot3(vec3(-2. * pi / 8., 2. * pi / 8., 2. * pi / 4.) - iTime * vec3(1.1, 1.3, 1.5), R);
    vec2 uv2 = 10. * (uv - vec2(-0.45 * a, 0.45));
    o = R * c.yyx;
    dir = normalize(R * vec3(uv2, 0.) - o);

    // Box pre-test: the nearest slab entry that lies on a face of the cube.
    d = 100.;
    for(int k = 0; k < 3; ++k)
    {
        float tk = min((0.2 - o[k]) / dir[k], (-0.2 - o[k]) / dir[k]);
        vec3 p = o + tk * dir;
        vec2 others = k == 0 ? p.yz : (k == 1 ? p.xz : p.xy);
        if(abs(others.x) < 0.2 && abs(others.y) < 0.2) d = min(d, tk);
    }

    // Noise gate.
    float nan;
    lfnoise(iTime * c.xx, nan);
    nan += 0.5;
    if(nan > 0.) d = 3.;
}

// Emblem: marches the ray from its box entry d; on a hit col becomes the lit cube, on a
// miss it stays the scene colour.
void marchEmblem(in vec3 o, in vec3 dir, in float d, inout vec3 col)
{
    vec3 x = o + d * dir;
    vec2 s;
    scene(x, s);
    bool hit = s.x <= 1.e-4;
    for(int i = 0; i < 250 && !hit; ++i)
    {
        x = o + d * dir;
        scene(x, s);
        if(s.x < 1.e-4) hit = true;
        else d += s.x;
    }
    if(hit)
    {
        vec3 n;
        normal(x, n, 5.e-4);
        vec3 l = normalize(x - vec3(1.3, 0.9, -1.2));
        float rd = dot(reflect(-l, n), dir);
        if(s.y == 2.)
        {
            vec3 B = vec3(0.7);
            col = 0.5 * B + 0.4 * B * abs(dot(l, n)) + 0.8 * B * rd * rd;
        }
        else
        {
            vec3 B = vec3(0.81, 0.15, 0.18);
            col = 0.3 * B + 0.4 * B * abs(dot(l, n)) + 0.6 * B * rd * rd;
        }
    }
}

// The mosaic cell that holds x, as scene2 sees it there: its control point yi (screen
// units), the height zc of its sphere's centre and the sphere's radius, all computed as
// scene2 computes them, and dExit, where the ray o + d dir leaves the cell. The cell is
// the part of the plane nearer to its control point than to any of the 24 others scene2's
// neighbour window holds; the ray leaves it where it first crosses one of their bisectors.
void mosaicCell(in vec3 x, in vec3 o, in vec3 dir, in float d, out vec2 yi, out float zc, out float radius, out float dExit)
{
    vec2 xc = x.xy / size;
    vec2 p;
    nearest_controlpoint(xc, p);
    vec2 y = floor(p);
    float vn = 1.e4;
    dExit = 1.e9;
    vec2 dirc = dir.xy / size;
    for(int i = -2; i <= 2; ++i)
        for(int j = -2; j <= 2; ++j)
        {
            if(i == 0 && j == 0) continue;
            vec2 q = y + vec2(float(i), float(j)), h;
            hash22(q, h);
            vec2 dp = q + h;
            vec2 op = p - dp;
            vn = min(vn, .5 * length(op));
            // The bisector of p and dp: points z with dot(z - (p + dp) / 2, dp - p) = 0.
            float towards = dot(dirc, -op);
            if(towards > 0.) dExit = min(dExit, d + dot(0.5 * (p + dp) - xc, -op) / towards);
        }
    yi = p * size;

    float n;
    lfnoise(4. * (yi - 0.5 * iTime), n);
    lfnoise(vec2(12. * n * yi.x - 0.8 - 0.2 * n, 12. * yi.y), n);
    n *= iScale;
    float b = length(picture(yi)) / sqrt(3.);
    zc = 0.05 * n;
    radius = size * vn * mix(1., 4., b);
}

// The distance scene2 gives at x while x lies in the cell of control point yi.
float cellDistance(in vec3 x, in vec2 yi, in float zc, in float radius)
{
    vec3 y = vec3(x.xy - yi, x.z);
    return length(y - vec3(0., 0., zc)) - radius;
}

// Mosaic from 61.233 to 72.385 s: each pixel looks at its own place on the plane z = 0
// from an eye circling above it and shows the lit cell sphere it meets, black between them.
// The ray is marched at the points scene2's sphere tracing visits (steps of its distance,
// at most 1e-3, up to 200 points): the cell's values are worked out once while the ray
// stays in the cell, and runs of full-length steps are taken at once where no point of the
// run can end the march: before the ray comes within a step of the cell's sphere, leaves
// the cell or falls below the floor. Each skipped point is still stepped over one by one
// (an addition each), so the points and their count are the ones the plain march visits.
void drawMosaic(in vec2 us, inout vec3 col)
{
    float lscale = smoothstep(mosaicStart, mosaicStart + 1., iTime) * (1. - smoothstep(mosaicEnd - 1., mosaicEnd, iTime));
    size = 0.005 * lscale;

    nbeats = 25. / 29. + 40. / 29. * clamp((iTime - mosaicStart) / (mosaicEnd - mosaicStart), 0., 1.);
    float q = nbeats - 30. / 29.;
    iScale = smoothstep(-5. / 29., 0., q) * (1. - smoothstep(0., 35. / 29., q));

    // The window is tested directly as well, so that its end points draw
    // no mosaic however the smoothstep rounds there.
    if(lscale > 0. && iTime > mosaicStart && iTime < mosaicEnd)
    {
        col = c.yyy;
        vec3 o = vec3(0.5 * cos(iTime), 0.5 * sin(iTime), 1.);
        vec3 dir = normalize(vec3(us, 0.) - o);
        float floorZ = -0.05 - 0.5 * size;
        float d = -(o.z - 0.05 - 0.5 * size) / dir.z;
        const float stepLength = 1.e-3;
        // A run is cut a hundredth of a step short of each limit, so that rounding in the
        // additions can only make it end early (one more point looked at), never late.
        const float margin = 0.01;
        vec3 x;
        vec2 yi = c.yy;
        float zc = 0., radius = 0., dExit = -1.;
        float s = 1.;
        bool hit = false;

        // No sphere reaches above zTop: its centre lies at most 0.05 iScale above the
        // plane and its radius is at most 4 size vn, where vn, half the distance to the
        // nearest other control point, is below sqrt(5) / 2 (the point in the next square
        // along x is nearer than that). The march takes full steps until it is below.
        float zTop = 0.05 * iScale + 4.48 * size + stepLength;
        float above = (zTop - (o.z + d * dir.z)) / (stepLength * dir.z);
        int i = int(clamp(floor(above - margin) + 1., 0., 200.));
        for(int j = 0; j < 200; ++j)
        {
            if(j >= i) break;
            d += stepLength;
        }
        for(int k = 0; k < 200; ++k)
        {
            if(i >= 200) break;
            x = o + d * dir;
            if(d >= dExit) mosaicCell(x, o, dir, d, yi, zc, radius, dExit);
            s = cellDistance(x, yi, zc, radius);
            if(s < 1.e-4)
            {
                hit = true;
                break;
            }
            if(x.z < floorZ) break;
            if(s < stepLength)
            {
                d += s;
                ++i;
                continue;
            }

            // How many full steps from here before a point that may end the march.
            float run = float(200 - i);
            run = min(run, floor((floorZ - x.z) / (stepLength * dir.z) - margin) + 1.);
            run = min(run, ceil((dExit - d) / stepLength - margin));
            vec3 e = x - vec3(yi, zc);
            float bq = dot(e, dir);
            float near = radius + stepLength;
            float disc = bq * bq - (dot(e, e) - near * near);
            if(disc > 0.)
            {
                float entry = -bq - sqrt(disc);
                if(entry > 0.) run = min(run, ceil(entry / stepLength - margin));
            }
            int steps = max(int(run), 1);
            for(int j = 0; j < 200; ++j)
            {
                if(j >= steps) break;
                d += stepLength;
            }
            i += steps;
        }
        if(hit)
        {
            // Forward-difference normal of the mosaic solid; the step along z stays in
            // the cell. Where the solid is flat at the scale of the step there is no
            // gradient: face upwards instead of normalising a zero vector.
            vec2 na;
            vec3 n;
            scene2(x + 5.e-4 * c.xyy, na);
            n.x = na.x;
            scene2(x + 5.e-4 * c.yxy, na);
            n.y = na.x;
            n.z = cellDistance(x + 5.e-4 * c.yyx, yi, zc, radius);
            n = n - s;
            n = dot(n, n) > 0. ? normalize(n) : c.yyx;
            vec3 l = normalize(x + 0.5 * n);
            col = cellColour(yi);
            col = 0.4 * col + 0.9 * col * abs(dot(l, n)) + 0.6 * col * pow(abs(dot(reflect(-l, n), dir)), 3.);
        }
    }
}

// Scanline tint, added to every pixel.
void addScanlineTint(in vec2 us, inout vec3 col)
{
    col += vec3(0., 0.05, 0.1) * sin(1050. * us.y + 5. * iTime);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    float a = iResolution.x / iResolution.y;
    vec2 uv = fragCoord / iResolution.y - 0.5 * vec2(a, 1.);
    vec2 us = (fragCoord / iResolution) * vec2(a, 1.);

    vec3 col = textureLod(iChannel0, fragCoord / iResolution, 0.).rgb;

#if POST_EMBLEM_AND_MOSAIC
    vec3 o, dir;
    float d;
    emblemEntry(uv, a, o, dir, d);
    if(d <= 2.) marchEmblem(o, dir, d, col);
    else drawMosaic(us, col);
#endif
    addScanlineTint(us, col);

    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
