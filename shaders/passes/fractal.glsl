#version 130
// Placeholder scene until the real one lands: a moving gradient in the scene's colour.
uniform float iTime;
uniform vec2 iResolution;

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - .5 * iResolution) / iResolution.y;
    float wave = .5 + .5 * sin(6. * length(uv) - 2. * iTime);
    fragColor = vec4(vec3(0.5,0.9,0.2) * wave, 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
