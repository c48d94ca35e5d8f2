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
// The mosaic's table of height bounds, one texel per tile, drawn before the pass while the
// mosaic may show by this program: with iMosaicBoundsPass 1 its parts, with 2 the table
// from the parts on this sampler's unit (0 draws the post picture).
uniform sampler2D iMosaicBounds;
uniform float iMosaicBoundsPass;

const vec3 c = vec3(1., 0., -1.);

// The full pass draws the emblem and the mosaic. The frame pipeline also builds it with
// this defined to 0 (the scene colour and the tint only) for the parts of the window and
// the times where neither can change a pixel.
#ifndef POST_EMBLEM_AND_MOSAIC
#define POST_EMBLEM_AND_MOSAIC 1
#endif
// With this defined to 1 the mosaic meets every point of the outer ring of each cell it
// enters, skipping no side (a build for tests, which check that the skipped sides change no
// pixel).
#ifndef MOSAIC_WHOLE_OUTER_RING
#define MOSAIC_WHOLE_OUTER_RING 0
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
// noise height, its radius growing with the picture's brightness there. The march and the
// normal below give the distances of this solid, from each cell's values found once (with
// the cell's neighbours taken around the square of the point, not of its control point: the
// same in all but a few cells).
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

// Mean of the picture over the resolve tap grid (k x k taps spanning +-1.5 pixels) around
// a point in screen coordinates. Each tap is a bilinear blend of the picture's texels, and
// the blend's weights along x and y are apart, so the mean is a sum over the 5 x 5 texels
// the taps reach of a weight along x times a weight along y. Those are gathered into 3 x 3
// bilinear reads: along each axis the texels are taken in pairs, each pair read at the
// place between its two texels that gives them their weights' ratio.
vec3 cellColour(in vec2 yi)
{
    float a = iResolution.x / iResolution.y;
    int k = max(int(floor(sqrt(max(iFSAA, 1.)) + 0.5)), 1);
    float fk = float(k);
    float spacing = 3. / max(fk - 1., 1.);
    // The first tap in texel units (texel i spans i to i + 1 and is read whole at i + 0.5).
    vec2 first = yi / vec2(a, 1.) * iResolution - 0.5 - 0.5 * (fk - 1.) * spacing;
    vec2 i0 = floor(first);
    vec2 w0 = c.yy, w1 = c.yy, w2 = c.yy, w3 = c.yy, w4 = c.yy;
    for(int t = 0; t < k; ++t)
    {
        vec2 s = first - i0 + float(t) * spacing;
        w0 += max(1. - abs(s), 0.);
        w1 += max(1. - abs(s - 1.), 0.);
        w2 += max(1. - abs(s - 2.), 0.);
        w3 += max(1. - abs(s - 3.), 0.);
        w4 += max(1. - abs(s - 4.), 0.);
    }
    vec2 pairWeight[3];
    vec2 readAt[3];
    pairWeight[0] = w0 + w1;
    pairWeight[1] = w2 + w3;
    pairWeight[2] = w4;
    readAt[0] = i0 + 0.5 + w1 / max(pairWeight[0], 1.e-9);
    readAt[1] = i0 + 2.5 + w3 / max(pairWeight[1], 1.e-9);
    readAt[2] = i0 + 4.5;
    vec3 sum = c.yyy;
    for(int i = 0; i < 3; ++i)
        for(int j = 0; j < 3; ++j)
            sum += pairWeight[i].x * pairWeight[j].y
                * textureLod(iChannel0, vec2(readAt[i].x, readAt[j].y) / iResolution, 0.).rgb;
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

// Sets size, nbeats and iScale for iTime; true while the cells have a size.
bool setMosaicTimeValues()
{
    float lscale = smoothstep(mosaicStart, mosaicStart + 1., iTime) * (1. - smoothstep(mosaicEnd - 1., mosaicEnd, iTime));
    size = 0.005 * lscale;

    nbeats = 25. / 29. + 40. / 29. * clamp((iTime - mosaicStart) / (mosaicEnd - mosaicStart), 0., 1.);
    float q = nbeats - 30. / 29.;
    iScale = smoothstep(-5. / 29., 0., q) * (1. - smoothstep(0., 35. / 29., q));
    return lscale > 0.;
}

// The height of the centre of the sphere of the cell whose control point is yi (screen
// units), as scene2 computes it.
float cellCentreHeight(in vec2 yi)
{
    float n;
    lfnoise(4. * (yi - 0.5 * iTime), n);
    lfnoise(vec2(12. * n * yi.x - 0.8 - 0.2 * n, 12. * yi.y), n);
    n *= iScale;
    return 0.05 * n;
}

// The table of height bounds: the plane from -boundsMargin to a + boundsMargin along x and
// -boundsMargin to 1 + boundsMargin along y cut into square tiles of boundsTile screen
// heights, tile (i, j) in texel (i, j). A texel holds the lowest bottom and the highest top
// of the spheres of every cell scene2 may put at a point of its tile, each in 16 bits
// (rounded outwards): red and green the bottom's height above -boundsRange, blue and alpha
// the top's depth below boundsRange, in steps of 2 boundsRange / 65535. A texel of zeros
// (and a texture of none, which reads 0, 0, 0, 1) holds the whole range, no tile skipped,
// and so does a tile that holds too many cells to go through. The host sizes the table by
// the same constants.
const float boundsTile = 1. / 64.;
const float boundsMargin = 0.125;
const float boundsRange = 0.1;

// The band (lowest bottom, highest top) a texel of the table holds.
vec2 bandOfTexel(in vec4 texel)
{
    vec4 bytes = floor(texel * 255. + 0.5);
    vec2 codes = vec2(bytes.x * 256. + bytes.y, bytes.z * 256. + bytes.w);
    return vec2(-boundsRange, boundsRange) + vec2(1., -1.) * codes * (2. * boundsRange / 65535.);
}

// Where full steps may go on from x through the table's tile that holds x: the d at which
// the ray leaves the tile or comes within a step of the tile's band, as limit. False where
// x lies within a step of the band or outside the table.
bool bandFreeUntil(in vec3 x, in vec3 o, in vec3 dir, in float d, in float stepLength, out float limit)
{
    limit = d;
    vec2 tile = floor((x.xy + boundsMargin) / boundsTile);
    if(any(lessThan(tile, c.yy)) || any(greaterThanEqual(tile, vec2(textureSize(iMosaicBounds, 0))))) return false;
    vec2 band = bandOfTexel(texelFetch(iMosaicBounds, ivec2(tile), 0));
    if(x.z <= band.y + stepLength && x.z >= band.x - stepLength) return false;
    // The tile's edges the ray moves towards, and where it reaches them.
    vec2 edge = tile * boundsTile - boundsMargin + step(0., dir.xy) * boundsTile;
    vec2 along = mix((edge - o.xy) / dir.xy, vec2(1.e9), lessThan(abs(dir.xy), vec2(1.e-12)));
    limit = min(along.x, along.y);
    if(x.z > band.y + stepLength) limit = min(limit, d + (band.y + stepLength - x.z) / dir.z);
    return true;
}

// One neighbouring control point q + hash(q) of the cell of control point p (cell units):
// lowers nearestSquared, the squared distance from p to its nearest neighbour, and exit,
// where the ray xc + e dirc first crosses the bisector of p and a neighbour it moves
// towards, kept as the fraction e = exit.x / exit.y (compared without dividing).
void meetPoint(in vec2 dp, in vec2 p, in vec2 xc, in vec2 dirc, inout float nearestSquared, inout vec2 exit)
{
    vec2 op = p - dp;
    nearestSquared = min(nearestSquared, dot(op, op));
    // The bisector of p and dp: points z with dot(z - (p + dp) / 2, dp - p) = 0.
    float towards = dot(dirc, -op);
    float along = dot(0.5 * (p + dp) - xc, -op);
    if(towards > 0. && along * exit.y < exit.x * towards) exit = vec2(along, towards);
}

void meetNeighbour(in vec2 q, in vec2 p, in vec2 xc, in vec2 dirc, inout float nearestSquared, inout vec2 exit)
{
    vec2 h;
    hash22(q, h);
    meetPoint(q + h, p, xc, dirc, nearestSquared, exit);
}

// The control points of the 3 x 3 squares around the square y = floor(x), in the order
// nearest_controlpoint meets them, and which of them is nearest to x, as nearest_controlpoint
// finds it (by squared distances, which order the points as their distances do; the first of
// equally near ones).
void controlPointsAround(in vec2 x, in vec2 y, out vec2 points[9], out int nearestIndex, out vec2 nearest)
{
    float best = 1.e10;
    nearestIndex = 0;
    nearest = y;
    for(int k = 0; k < 9; ++k)
    {
        vec2 q = y + vec2(float(k / 3 - 1), float(k - 3 * (k / 3) - 1)), h;
        hash22(q, h);
        points[k] = q + h;
        vec2 e = points[k] - x;
        float squared = dot(e, e);
        if(squared < best)
        {
            best = squared;
            nearestIndex = k;
            nearest = points[k];
        }
    }
}

// The mosaic cell that holds x: its control point yi (screen units), the height zc of its
// sphere's centre and the sphere's radius, and dExit, where the ray x + (d' - d) dir leaves
// the cell. The control point is the one scene2 finds, the nearest of the 3 x 3 squares
// around the square of x. The cell is the part of the plane nearer to it than to any of the
// 24 other points of the 5 x 5 squares around the square of x; the radius is from the
// nearest of them, and the ray leaves the cell where it first crosses one of their
// bisectors. (scene2 takes the 24 around the control point's own square instead; both hold
// the 3 x 3 squares around it, where its nearest neighbours and the bisectors the ray meets
// first lie in all but a few cells, and the inner ring is then the 9 points already found.)
// The 8 points of the inner ring are always met. A point of the outer ring lies beyond a
// side of the 3 x 3 squares around the square of x, so it is at least as far from p, and
// from the ray's exit point through the inner ring, as that point is from that side: where
// both the nearest inner distance and the exit point's distance to p are within those bounds
// of a side, the side's points can change neither the radius nor the exit and are skipped.
void mosaicCell(in vec3 x, in vec3 dir, in float d, out vec2 yi, out float zc, out float radius, out float dExit)
{
    vec2 p;
    vec2 xc = x.xy / size;
    vec2 y = floor(xc);
    vec2 points[9];
    int nearestIndex;
    controlPointsAround(xc, y, points, nearestIndex, p);
    float nearestSquared = 1.e8;
    vec2 exit = vec2(1.e9, 1.);
    vec2 dirc = dir.xy / size;
    // The inner ring: the other 8 of those points.
    for(int k = 0; k < 9; ++k)
    {
        float kept = nearestSquared;
        vec2 keptExit = exit;
        meetPoint(points[k], p, xc, dirc, nearestSquared, exit);
        if(k == nearestIndex)
        {
            nearestSquared = kept;
            exit = keptExit;
        }
    }

    // The distances of p and of the exit point to the four sides of those squares (left,
    // right, bottom, top); the exit point's may be below zero, where it lies beyond a side.
    vec2 exitPoint = xc + (exit.x / exit.y) * dirc;
    vec4 fromP = vec4(p.x - y.x + 1., y.x + 2. - p.x, p.y - y.y + 1., y.y + 2. - p.y);
    vec4 fromExit = vec4(exitPoint.x - y.x + 1., y.x + 2. - exitPoint.x, exitPoint.y - y.y + 1., y.y + 2. - exitPoint.y);
    vec2 exitOffset = exitPoint - p;
    float exitSquared = dot(exitOffset, exitOffset);
    // A side's points of the outer ring lie beyond that side, so the bounds hold side by side:
    // 1 where a side's points may matter.
    vec4 sideMatters = max(vec4(greaterThanEqual(vec4(nearestSquared), fromP * fromP)),
                           vec4(greaterThanEqual(vec4(exitSquared), fromExit * abs(fromExit))));
#if MOSAIC_WHOLE_OUTER_RING
    sideMatters = c.xxxx;
#endif
    // The points of the sides that may matter, one a turn: the bottom row (-2, -2) to (2, -2),
    // the top row, then the left column (-2, -1) to (-2, 1) and the right one. The loop is one
    // where branches would not do: the rasterizer shades many pixels at once and runs a
    // branch's code for all of them, but leaves a loop once every one of them has left it.
    float bottomEnd = 5. * sideMatters.z;
    float topEnd = bottomEnd + 5. * sideMatters.w;
    float leftEnd = topEnd + 3. * sideMatters.x;
    float rightEnd = leftEnd + 3. * sideMatters.y;
    for(int k = 0; k < 16; ++k)
    {
        float f = float(k);
        if(f >= rightEnd) break;
        vec2 offset = f < bottomEnd ? vec2(f - 2., -2.)
                    : (f < topEnd ? vec2(f - bottomEnd - 2., 2.)
                                  : (f < leftEnd ? vec2(-2., f - topEnd - 1.) : vec2(2., f - leftEnd - 1.)));
        meetNeighbour(y + offset, p, xc, dirc, nearestSquared, exit);
        // (The head's test at the foot as well, see drawMosaic.)
        if(f + 1. >= rightEnd) break;
    }
    dExit = d + exit.x / exit.y;
    float nearest = sqrt(nearestSquared);
    yi = p * size;

    float b = length(picture(yi)) / sqrt(3.);
    zc = cellCentreHeight(yi);
    radius = size * (0.5 * nearest) * mix(1., 4., b);
}

// The distance scene2 gives at x while x lies in the cell of control point yi.
float cellDistance(in vec3 x, in vec2 yi, in float zc, in float radius)
{
    vec3 y = vec3(x.xy - yi, x.z);
    return length(y - vec3(0., 0., zc)) - radius;
}

// The distance of x to the sphere of its cell, the cell's values found as mosaicCell finds
// them (its neighbours among the 24 control points around the square of x).
float sceneDistance(in vec3 x)
{
    vec2 xc = x.xy / size;
    vec2 y = floor(xc);
    vec2 points[9];
    int nearestIndex;
    vec2 p;
    controlPointsAround(xc, y, points, nearestIndex, p);
    float nearestSquared = 1.e8;
    for(int k = 0; k < 9; ++k)
    {
        vec2 op = p - points[k];
        if(k != nearestIndex) nearestSquared = min(nearestSquared, dot(op, op));
    }
    for(int k = 0; k < 16; ++k)
    {
        vec2 q = y + (k < 10 ? vec2(float(k / 2 - 2), float(4 * (k - 2 * (k / 2)) - 2))
                             : vec2(float(4 * (k - 2 * (k / 2)) - 2), float((k - 10) / 2 - 1))),
             h;
        hash22(q, h);
        vec2 op = p - (q + h);
        nearestSquared = min(nearestSquared, dot(op, op));
    }
    vec2 yi = p * size;
    float b = length(picture(yi)) / sqrt(3.);
    float radius = size * (0.5 * sqrt(nearestSquared)) * mix(1., 4., b);
    return cellDistance(x, yi, cellCentreHeight(yi), radius);
}

// d after n additions of stepLength one by one, rounded as each addition rounds: within a
// binade of floats every addition adds the same multiple of the binade's spacing, so those
// steps are that multiple times n (exact, as the sums are floats of the binade); the one
// addition that reaches the next binade is made itself, and the steps after it add the
// multiple of that binade's spacing. The march's d lies between 0.25 and 8, and its at most
// 200 steps of 1e-3 cross at most one binade edge.
float afterSteps(in float d, in int n, in float stepLength)
{
    float top = d < 0.5 ? 0.5 : (d < 1. ? 1. : (d < 2. ? 2. : (d < 4. ? 4. : 8.)));
    float spacing = top * (1. / 16777216.);
    float increment = floor(stepLength / spacing + 0.5) * spacing;
    // The first step that reaches top, the division's rounding put right.
    float reach = ceil((top - d) / increment);
    if(d + (reach - 1.) * increment >= top) reach -= 1.;
    if(d + reach * increment < top) reach += 1.;
    float steps = float(n);
    if(steps < reach) return d + steps * increment;
    float e = d + (reach - 1.) * increment;
    e += stepLength;
    float nextIncrement = floor(stepLength / (2. * spacing) + 0.5) * (2. * spacing);
    return e + (steps - reach) * nextIncrement;
}

// Mosaic from 61.233 to 72.385 s: each pixel looks at its own place on the plane z = 0
// from an eye circling above it and shows the lit cell sphere it meets, black between them.
// The ray is marched at the points scene2's sphere tracing visits (steps of its distance,
// at most 1e-3, up to 200 points), one cell after the other: the cell's values are worked
// out once when the ray enters it. Runs of full-length steps are taken at once where no
// point of the run can end the march: through the tiles of the table of height bounds that
// the ray crosses above or below every sphere, and within a cell before the ray comes
// within a step of the cell's sphere, leaves the cell or falls below the lowest point any
// sphere reaches. A run's steps are added as one-by-one additions round them (afterSteps),
// so the points are the plain march's.
void drawMosaic(in vec2 us, inout vec3 col)
{
    // The window is tested directly as well, so that its end points draw
    // no mosaic however the smoothstep rounds there.
    if(setMosaicTimeValues() && iTime > mosaicStart && iTime < mosaicEnd)
    {
        col = c.yyy;
        vec3 o = vec3(0.5 * cos(iTime), 0.5 * sin(iTime), 1.);
        vec3 dir = normalize(vec3(us, 0.) - o);
        float floorZ = -0.05 - 0.5 * size;
        float d = -(o.z - 0.05 - 0.5 * size) / dir.z;
        const float stepLength = 1.e-3;
        // A run is cut a hundredth of a step short of each limit, so that rounding can only
        // make it end early (one more point looked at), never late.
        const float margin = 0.01;
        vec3 x;
        vec2 yi = c.yy;
        float zc = 0., radius = 0., dExit = -1.;
        float s = 1.;
        bool hit = false;

        // No sphere reaches above zTop or below zBottom: its centre lies at most 0.05 iScale
        // from the plane and its radius is at most 4 size vn, where vn, half the distance to
        // the nearest other control point, is below sqrt(5) / 2 (the point in the next
        // square along x is nearer than that). The march takes full steps until it is below
        // zTop, and ends as a miss below zBottom (no point there comes within 1e-4 of a
        // sphere) or below the floor.
        float zTop = 0.05 * iScale + 4.48 * size + stepLength;
        float zBottom = -0.05 * iScale - 4.48 * size - 2.e-4;
        float stopZ = max(floorZ, zBottom);
        float above = (zTop - (o.z + d * dir.z)) / (stepLength * dir.z);
        int i = int(clamp(floor(above - margin) + 1., 0., 200.));
        d = afterSteps(d, i, stepLength);
        bool done = i >= 200;
        for(int k = 0; k < 200; ++k)
        {
            if(done) break;
            // Tiles of the table the ray crosses above or below every sphere that can show
            // there, in full steps.
            for(int t = 0; t < 200; ++t)
            {
                x = o + d * dir;
                float limit;
                if(x.z < stopZ || !bandFreeUntil(x, o, dir, d, stepLength, limit)) break;
                float run = min(float(200 - i), ceil((limit - d) / stepLength - margin));
                run = min(run, floor((stopZ - x.z) / (stepLength * dir.z) - margin) + 1.);
                int steps = max(int(run), 1);
                d = afterSteps(d, steps, stepLength);
                i += steps;
                if(i >= 200) break;
            }
            if(i >= 200) break;
            x = o + d * dir;
            mosaicCell(x, dir, d, yi, zc, radius, dExit);
            // The points in this cell; the first is always looked at with its values.
            for(int m = 0; m < 200; ++m)
            {
                if(m > 0 && d >= dExit) break;
                x = o + d * dir;
                s = cellDistance(x, yi, zc, radius);
                if(s < 1.e-4)
                {
                    hit = true;
                    done = true;
                    break;
                }
                if(x.z < stopZ)
                {
                    done = true;
                    break;
                }
                if(s < stepLength)
                {
                    d += s;
                    ++i;
                }
                else
                {
                    // How many full steps from here before a point that may end the march.
                    float run = float(200 - i);
                    run = min(run, floor((stopZ - x.z) / (stepLength * dir.z) - margin) + 1.);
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
                    d = afterSteps(d, steps, stepLength);
                    i += steps;
                }
                if(i >= 200)
                {
                    done = true;
                    break;
                }
                // The test of the loop's head once more, at its foot: the rasterizer runs a
                // loop's body for its pixels until every one of them has left it, and a
                // turn that every one leaves at its head still costs the whole body.
                if(d >= dExit) break;
            }
            if(done) break;
        }
        if(hit)
        {
            // Forward-difference normal of the mosaic solid; the step along z stays in
            // the cell. Where the solid is flat at the scale of the step there is no
            // gradient: face upwards instead of normalising a zero vector.
            vec3 n;
            n.x = sceneDistance(x + 5.e-4 * c.xyy);
            n.y = sceneDistance(x + 5.e-4 * c.yxy);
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

// A 16-bit code as two bytes, the high one first.
vec2 codeBytes(in float code)
{
    float high = floor(code / 256.);
    return vec2(high, code - 256. * high);
}

// The table is drawn in two steps. First a target of boundsParts x boundsParts texels per
// tile, each texel taking its share of the tile's squares (a draw of so few texels as the
// table's own keeps most rasterizer threads idle while a handful of them go through every
// square); then each block of those texels is reduced to the tile's texel. A code is
// rounded outwards from its height, and the lowest codes of the parts are the codes of the
// lowest bottom and the highest top, so the table is the one a texel going through all of
// its squares gives.
const int boundsParts = 4;

// The codes of a texel of the table or of its parts, as bytes.
vec4 bytesOfTexel(in vec4 texel)
{
    return floor(texel * 255. + 0.5);
}

// The control point of the square q (cell units): q plus its hash.
vec2 controlPoint(in vec2 q)
{
    vec2 h;
    hash22(q, h);
    return q + h;
}

float squaredDistance(in vec2 a, in vec2 b)
{
    vec2 e = a - b;
    return dot(e, e);
}

// The texel of the parts of the table of height bounds at fragCoord: its tile's squares
// (see below) are cut into boundsParts runs along each axis, and the texel goes through the
// squares of one run along x and one along y. A cell's sphere reaches at most its radius
// above and below its centre; the radius is bounded from the nearest of the 8 control
// points around the cell's own (half that distance is at least the cell's vn). The cells
// scene2 may put at a point of the tile are those of the control points of the squares
// from one before the tile's first to one after its last. A run without squares holds the
// highest codes, which the reduction passes over.
void mosaicBoundsPartTexel(out vec4 fragColor, in vec2 fragCoord)
{
    vec4 bytes = c.yyyy;
    if(setMosaicTimeValues())
    {
        vec2 texel = floor(fragCoord);
        vec2 tileIndex = floor(texel / float(boundsParts));
        vec2 part = texel - float(boundsParts) * tileIndex;
        vec2 t0 = tileIndex * boundsTile - boundsMargin;
        vec2 first = floor(t0 / size - 0.01) - 1.;
        vec2 count = floor((t0 + boundsTile) / size + 0.01) + 1. - first + 1.;
        const int maxCount = 24;
        const int maxShare = maxCount / boundsParts;
        if(max(count.x, count.y) <= float(maxCount))
        {
            vec2 share = ceil(count / float(boundsParts));
            vec2 begin = part * share;
            vec2 end = min(begin + share, count);
            float bottom = 1., top = -1.;
            for(int i = 0; i < maxShare; ++i)
            {
                if(begin.x + float(i) >= end.x) break;
                // The control points of the 3 x 3 squares around the square q, three rows of
                // three (left, middle, right) moved up a row with q, so that each square's
                // points are found once per column.
                vec2 column = first + begin + vec2(float(i), 0.);
                vec2 left0 = controlPoint(column + vec2(-1., -1.)), middle0 = controlPoint(column + vec2(0., -1.));
                vec2 right0 = controlPoint(column + vec2(1., -1.));
                vec2 left1 = controlPoint(column + vec2(-1., 0.)), middle1 = controlPoint(column);
                vec2 right1 = controlPoint(column + vec2(1., 0.));
                for(int j = 0; j < maxShare; ++j)
                {
                    if(begin.y + float(j) >= end.y) break;
                    vec2 q = column + vec2(0., float(j));
                    vec2 left2 = controlPoint(q + vec2(-1., 1.)), middle2 = controlPoint(q + vec2(0., 1.));
                    vec2 right2 = controlPoint(q + vec2(1., 1.));
                    vec2 p = middle1;
                    // The nearest of the 8 control points of the squares around p's square (the
                    // square of the floor of p: q, or the next one where q + hash rounds up to
                    // it, and then q is among them with p itself as its point, at distance 0).
                    // Squared distances keep the order of distances, and the square root of the
                    // least is the least of the lengths.
                    float nearestSquared = 1.e8;
                    nearestSquared = min(nearestSquared, squaredDistance(p, left0));
                    nearestSquared = min(nearestSquared, squaredDistance(p, middle0));
                    nearestSquared = min(nearestSquared, squaredDistance(p, right0));
                    nearestSquared = min(nearestSquared, squaredDistance(p, left1));
                    nearestSquared = min(nearestSquared, squaredDistance(p, right1));
                    nearestSquared = min(nearestSquared, squaredDistance(p, left2));
                    nearestSquared = min(nearestSquared, squaredDistance(p, middle2));
                    nearestSquared = min(nearestSquared, squaredDistance(p, right2));
                    float nearest = floor(p) == q ? sqrt(nearestSquared) : 0.;
                    left0 = left1;
                    middle0 = middle1;
                    right0 = right1;
                    left1 = left2;
                    middle1 = middle2;
                    right1 = right2;
                    vec2 yi = p * size;
                    float b = length(picture(yi)) / sqrt(3.);
                    float radius = size * (0.5 * nearest) * mix(1., 4., b);
                    float zc = cellCentreHeight(yi);
                    bottom = min(bottom, zc - radius);
                    top = max(top, zc + radius);
                    // (The head's test at the foot as well, see drawMosaic.)
                    if(begin.y + float(j + 1) >= end.y) break;
                }
                if(begin.x + float(i + 1) >= end.x) break;
            }
            // Codes rounded outwards: the bottom's down, the top's depth down.
            float steps = 65535. / (2. * boundsRange);
            bytes.xy = codeBytes(clamp(floor((bottom + boundsRange) * steps), 0., 65535.));
            bytes.zw = codeBytes(clamp(floor((boundsRange - top) * steps), 0., 65535.));
        }
    }
    // A quarter step above each byte, so that the colour target's conversion gives the byte
    // whether it rounds or truncates.
    fragColor = (bytes + 0.25) / 255.;
}

// The texel of the table of height bounds at fragCoord (see boundsTile): the lowest codes
// of its tile's parts, read from the parts' target on the table's unit.
void mosaicBoundsTexel(out vec4 fragColor, in vec2 fragCoord)
{
    ivec2 firstPart = ivec2(floor(fragCoord)) * boundsParts;
    vec2 lowest = vec2(65535.);
    for(int i = 0; i < boundsParts; ++i)
        for(int j = 0; j < boundsParts; ++j)
        {
            vec4 bytes = bytesOfTexel(texelFetch(iMosaicBounds, firstPart + ivec2(i, j), 0));
            lowest = min(lowest, vec2(bytes.x * 256. + bytes.y, bytes.z * 256. + bytes.w));
        }
    fragColor = (vec4(codeBytes(lowest.x), codeBytes(lowest.y)) + 0.25) / 255.;
}

void main()
{
#if POST_EMBLEM_AND_MOSAIC
    if(iMosaicBoundsPass > 1.5)
    {
        mosaicBoundsTexel(gl_FragColor, gl_FragCoord.xy);
        return;
    }
    if(iMosaicBoundsPass > 0.5)
    {
        mosaicBoundsPartTexel(gl_FragColor, gl_FragCoord.xy);
        return;
    }
#endif
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
