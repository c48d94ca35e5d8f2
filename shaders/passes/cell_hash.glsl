#version 130

// The Fractal's cell points, worked out once: texel (i, j) holds the two sine
// hashes rand(q) and rand(q - 1.3) of the lattice cell q = (i, j) - 32, the
// offsets of the cell's point q + (rand(q), rand(q - 1.3)) in its cell-border
// distance. The hash is the Fractal's own, evaluated by the same GPU.

// Sine hash, values in [0, 1).
void rand(in vec2 x, out float n)
{
    x += 400.;
    n = fract(sin(dot(x, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec2 q = floor(gl_FragCoord.xy) - 32.;
    float rx, ry;
    rand(q, rx);
    rand(q - 1.3, ry);
    gl_FragColor = vec4(rx, ry, 0., 1.);
}
