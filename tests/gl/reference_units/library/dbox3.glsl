#version 130

// Signed distance to the box with corners -b and b.
void dbox3(in vec3 x, in vec3 b, out float d)
{
    vec3 da = abs(x) - b;
    d = length(max(da, vec3(0.))) + min(max(da.x, max(da.y, da.z)), 0.);
}
