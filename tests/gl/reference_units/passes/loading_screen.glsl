#version 130

// Loading screen: an eight-pointed star on black, cut into sixteen wedges coloured
// by direction, every other wedge at half brightness. The colour sweeps
// counter-clockwise from the leftward direction as the progress grows; the rest of
// the star shows its wedges in grey. A blue line runs just inside the edge, a green
// glowing outline marks it, and a small black dot sits at the centre.

uniform float iProgress;
uniform vec2 iResolution;

const vec3 c = vec3(1., 0., -1.);
const float pi = acos(-1.);

// Antialiasing step: coverage 1 at d <= -1.5 px, 0 at d >= 1.5 px, 0.5 on the edge.
float sm(in float d)
{
    float u = clamp(0.5 - d * iResolution.y / 3., 0., 1.);
    return u * u * (3. - 2. * u);
}

// Eight-colour gradient with period 1; the argument is wrapped into [0, 1) first.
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
    scale = fract(scale);
    float k = floor(8. * scale);
    float f = 8. * scale - k;
    int i0 = clamp(int(mod(k, 8.)), 0, 7);
    int i1 = clamp(int(mod(k + 1., 8.)), 0, 7);
    col = mix(colours[i0], colours[i1], f);
}

// Distance-like value to a star of N points, positive inside: corners alternate between
// radius R.x (at even multiples of pi/N, +x included) and R.y (at odd multiples).
void dstar(in vec2 x, in float N, in vec2 R, out float dst)
{
    float d = pi / N;
    float r = length(x);
    // The centre has no direction; any angle gives the same point there.
    float p0 = r > 0. ? acos(clamp(x.x / r, -1., 1.)) : 0.;
    float p = mod(p0, d);
    float i = mod(round((p - p0) / d), 2.);
    vec2 xs = r * vec2(cos(p), sin(p));
    vec2 a = mix(R, R.yx, i);
    vec2 p1 = a.x * c.xy;
    vec2 e = a.y * vec2(cos(d), sin(d)) - p1;
    vec2 nn = vec2(-e.y, e.x);
    dst = dot(xs - p1, nn) / length(nn);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;
    vec3 col = c.yyy;
    float d;
    dstar(uv, 8., vec2(0.39, 0.5), d);

    // Direction from the centre; the centre itself gets a fixed one.
    float phi = dot(uv, uv) > 0. ? atan(uv.y, uv.x) : 0.;

    vec3 c1;
    palette((phi + pi) / (2. * pi), c1);

    // Wedges of pi/8, odd ones (negative included) at half brightness.
    float k = round((phi - mod(phi, pi / 8.)) * 8. / pi);
    c1 = mix(c1, 0.5 * c1, mod(k, 2.));

    // Grey beyond the progress, with a soft border 0.1 rad wide.
    float g = length(c1) / sqrt(3.);
    c1 = mix(c1, vec3(g), smoothstep(2. * pi * iProgress - 0.05, 2. * pi * iProgress + 0.05, pi + phi));

    // The star shrunk by 0.05 is filled.
    col = mix(col, c1, sm(-d + 0.05));

    // Inner line with its glow, 0.045 inside the edge.
    palette(0.3, c1);
    col = mix(col, c1, sm((abs(d - 0.045) - 0.005) / 12.));
    col = mix(col, c1, sm(abs(d - 0.045) - 0.002));

    // Outline with its glow, on the edge.
    d = abs(d) - 0.002;
    palette(0.5, c1);
    col = mix(col, c1, sm((d - 0.005) / 12.));
    col = mix(col, c1, sm(d));

    // Centre dot.
    col = mix(col, c.yyy, sm(length(uv) - 0.01));

    fragColor = vec4(clamp(col, 0., 1.), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
