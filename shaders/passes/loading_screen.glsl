#version 130
// Placeholder loading screen until the real one lands: a bar that fills with the progress.
uniform float iProgress;
uniform vec2 iResolution;

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = fragCoord / iResolution;
    float bar = step(abs(uv.y - .5), .02) * step(uv.x, iProgress);
    fragColor = vec4(vec3(bar), 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
