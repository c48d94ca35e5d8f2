#version 130
uniform vec2 iResolution;
const vec3 c = vec3(1., 0., -1.);

// Antialiasing step: coverage 1 at d <= -1.5 px, 0 at d >= 1.5 px, a soft edge three
// pixels wide.
#define sm(d) smoothstep(0., 1., clamp(.5 - (d) * iResolution.y / 3., 0., 1.))

void dbox(in vec2 x, in vec2 b, out float d);
void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d);
void stroke(in float d0, in float s, out float d);

// Draws one HUD panel of half-extents `dimensions` centred at uv = 0 into col: a soft
// shadow, a tinted gradient fill, white rules along the top and bottom edges and a close
// box with a black cross near the right end.
void addwindow(in vec2 uv, inout vec3 col, in vec2 dimensions)
{
    const vec3 window_raw = vec3(.08, .07, .16);
    float d, e, q;
    dbox(uv, dimensions, d);
    vec3 gcol = length(col) / sqrt(3.) * c.xxx;
    vec3 window_background = mix(mix(col, window_raw, .2), mix(gcol, window_raw, .8),
                                 clamp(.5 - .5 * uv.y / dimensions.y, 0., 1.));

    // Shadow, then fill.
    col = mix(col, .1 * gcol, sm(d / 8.));
    col = mix(col, window_background, sm(d));

    // Rules just outside the edge, kept only near the top and bottom.
    stroke(d - .002, .002, e);
    if (abs(uv.y) <= dimensions.y - .01) e = 1.;
    col = mix(col, c.xxx, sm(e));

    // Close box: a white square with a white outline around it.
    dbox(uv - (dimensions - .04 * c.xx), .015 * c.xx, q);
    col = mix(col, c.xxx, sm(q + .005));
    col = mix(col, c.xxx, sm(abs(q) - .001));

    // Black cross on the close box.
    float s1, s2;
    dlinesegment(uv, dimensions - .05 * c.xx, dimensions - .03 * c.xx, s1);
    dlinesegment(uv, dimensions - vec2(.05, .03), dimensions - vec2(.03, .05), s2);
    e = min(s1, s2) - .002;
    col = mix(col, c.yyy, sm(e));
}
