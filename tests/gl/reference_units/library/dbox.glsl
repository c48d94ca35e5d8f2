#version 130
const vec3 c = vec3(1., 0., -1.);

// Signed distance to the rectangle with corners -b and b.
void dbox(in vec2 x, in vec2 b, out float d)
{
    vec2 da = abs(x) - b;
    d = length(max(da, c.yy)) + min(max(da.x, da.y), 0.);
}
