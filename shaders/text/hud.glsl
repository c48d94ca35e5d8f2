#version 130
uniform vec2 iResolution;
uniform float iTime;
uniform sampler2D iChannel0;
uniform sampler2D iFont;
uniform float iFontWidth;
uniform float iFSAA;
const vec3 c = vec3(1., 0., -1.);

// Layers drawn over the resolved picture; the full pass draws both. The frame pipeline
// also builds this pass with one of them defined to 0, for the parts of the screen where
// that layer leaves every pixel as it is, so that no pixel pays for text it cannot show.
#ifndef HUD_BAND
#define HUD_BAND 1
#endif
#ifndef HUD_TITLE_CARD
#define HUD_TITLE_CARD 1
#endif
// The band's text on its panels: the credits and the group name on the left one, the clock
// on the right one. A build without either draws the band's panels only, for the band's
// pixels that the text it leaves out cannot reach.
#ifndef HUD_BAND_LEFT_TEXT
#define HUD_BAND_LEFT_TEXT 1
#endif
#ifndef HUD_BAND_RIGHT_TEXT
#define HUD_BAND_RIGHT_TEXT 1
#endif

void dbox(in vec2 x, in vec2 b, out float d);
void stroke(in float d0, in float s, out float d);
void dstring(in vec2 x, in float ordinal, in float size, out float dst);
void dint(in vec2 x, in float num, in float size, in float ndigits, out float dst);
void dtime(in vec2 x, in float num, in float size, out float dst);
void addwindow(in vec2 uv, inout vec3 col, in vec2 dimensions);

// Antialiasing step: coverage 1 at d <= -1.5 px, 0 at d >= 1.5 px, a soft edge three
// pixels wide.
float sm(in float d)
{
    float u = clamp(.5 - d * iResolution.y / 3., 0., 1.);
    return u * u * (3. - 2. * u);
}

// Box filter of three pixels over n x n bilinear taps of the scene image, n^2 = iFSAA.
vec3 resolve(in vec2 fragCoord)
{
    float n = max(floor(sqrt(iFSAA) + .5), 1.);
    float b = n - 1.;
    float spacing = 3. / max(b, 1.);
    vec3 sum = c.yyy;
    // Each loop tests its exit at its foot as well: a loop that only leaves at its head runs
    // its body once more on software GL, every lane masked, which here costs taps.
    for (float i = 0.; i < n; i += 1.)
    {
        for (float j = 0.; j < n; j += 1.)
        {
            sum += texture(iChannel0, (fragCoord + (vec2(i, j) - .5 * b) * spacing) / iResolution).rgb;
            if (j + 1. >= n) break;
        }
        if (i + 1. >= n) break;
    }
    return sum / (n * n);
}

// The HUD band at the top: credits panel with the group name, clock panel.
void drawBand(in vec2 uv, in float a, inout vec3 col)
{
    float d, e;
    addwindow(uv - vec2(-.2025 * a, .45), col, vec2(.4, .04));
    addwindow((uv - vec2(.4365 * a, .45)) * c.zx, col, vec2(.1, .04));

#if HUD_BAND_LEFT_TEXT
    float da;
    dstring(uv - vec2(-.2475 * a, .4644), 4., .004, d);
    dstring(uv - vec2(-.2475 * a, .4572), 5., .004, da);
    d = min(d, da);
    dstring(uv - vec2(-.2475 * a, .45), 6., .004, da);
    d = min(d, da);
    dstring(uv - vec2(-.2475 * a, .4428), 7., .004, da);
    d = min(d, da);
    dstring(uv - vec2(-.2475 * a, .4356), 8., .004, da);
    d = min(d, da);
    col = mix(col, c.xxx, sm(d));

    // Group name: half-white letters with a coloured outline just outside them.
    dstring(uv - vec2(-.3825 * a, .45), 2., .02, d);
    col = mix(col, mix(col, c.xxx, .5), sm(d));
    stroke(d - .002, .002, e);
    col = mix(col, vec3(1., .4, .39), sm(e));
#endif

#if HUD_BAND_RIGHT_TEXT
    // Clock in minutes and seconds, and the milliseconds beneath it as outlines.
    dtime(uv - vec2(.43875 * a, .4725), iTime, .01, d);
    col = mix(col, c.xxx, sm(d));
    dint(uv - vec2(.43875 * a, .45), floor(1000. * fract(iTime)), .01, 4., d);
    stroke(d - .001, .0005, e);
    col = mix(col, c.xxx, sm(e));
#endif
}

// Title card from 10 to 15 s: white letters on a black card with a white frame line,
// growing out of the letters and shrinking back into them.
void drawTitleCard(in vec2 uv, inout vec3 col)
{
    float d, e, da;
    float sc = smoothstep(10., 11., iTime) * (1. - smoothstep(14., 15., iTime));
    dstring(uv - vec2(-.55, .025), 9., .03, d);
    dstring(uv - vec2(-.55, -.025), 2., .03, da);
    d = mix(1., min(d, da), sc);
    col = mix(col, c.yyy, sm(d - .11));
    col = mix(col, c.xxx, sm(d));
    stroke(d - .109, .002, e);
    col = mix(col, c.xxx, sm(e));
}

// Thin black frame along the screen edge.
void drawScreenFrame(in vec2 uv, in float a, inout vec3 col)
{
    float dc;
    dbox(uv, .5 * vec2(a, 1.), dc);
    stroke(dc, .005, dc);
    col = mix(col, c.yyy, sm(dc));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    float a = iResolution.x / iResolution.y;
    vec2 uv = fragCoord / iResolution.y - .5 * vec2(a, 1.);
    vec3 col = resolve(fragCoord);
#if HUD_BAND
    if (uv.y > .38) drawBand(uv, a, col);
#endif
#if HUD_TITLE_CARD
    if (iTime < 20.) drawTitleCard(uv, col);
#endif
    drawScreenFrame(uv, a, col);
    fragColor = vec4(col, 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
