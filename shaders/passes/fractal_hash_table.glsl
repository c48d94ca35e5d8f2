#version 130

// The Fractal's table of lattice hashes, drawn once before its first frame: the
// sine hashes its traps take at integer lattice points, evaluated here by the
// same expression as in shaders/passes/fractal.glsl, so that the scene reads
// the very values it would compute. Texel (u, v) of the 64 x 192 table holds,
// for the lattice point q = (u - 32, v mod 64 - 32):
//   rows 0 to 63:    rand(q), rand(q - 1.3), rand(q + (0, 1)), rand(q + (0, 1) - 1.3),
//                    the cell points of q and of the cell above it;
//   rows 64 to 127:  rand(q), rand(q + (1, 0)), rand(q + (0, 1)), rand(q + (1, 1)),
//                    the four corners of the value-noise cell at q;
//   rows 128 to 191: rand(q), rand(q - 1.3), rand(q + (1, 0)), rand(q + (1, 0) - 1.3),
//                    the cell points of q and of the cell to its right.

// Sine hash, values in [0, 1) (the scene's own).
void rand(in vec2 x, out float n)
{
    x += 400.;
    n = fract(sin(dot(x, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec2 q = vec2(float(texel.x - 32), float(texel.y - 64 * (texel.y / 64) - 32));
    int region = texel.y / 64;
    vec2 second = region == 2 ? q + vec2(1., 0.) : q + vec2(0., 1.);
    vec2 b = region == 1 ? q + vec2(1., 0.) : q - 1.3;
    vec2 d = region == 1 ? q + vec2(1., 1.) : second - 1.3;
    vec4 h;
    rand(q, h.x);
    rand(b, h.y);
    rand(second, h.z);
    rand(d, h.w);
    gl_FragColor = h;
}
