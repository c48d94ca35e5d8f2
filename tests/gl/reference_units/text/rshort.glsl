#version 130
uniform float iFontWidth;
uniform sampler2D iFont;

// Word `off` of the text data texture as a whole number 0 .. 65535. Two words share a
// texel: an even word lies in R (low byte) and G (high byte), an odd word in B and A.
void rshort(in float off, out float val)
{
    float hilo = mod(off, 2.);
    float m = off * .5;
    // Row and column of texel m. The texel index is offset by half a texel before the
    // division so that a multiple of the width cannot round down to the row before.
    float row = floor((floor(m) + .5) / iFontWidth);
    float column = floor(m) - row * iFontWidth;
    vec4 texel = texelFetch(iFont, ivec2(int(column), int(row)), 0);
    vec2 bytes = mix(texel.rg, texel.ba, hilo);
    val = round(255. * bytes.x + 65280. * bytes.y);
}
