// Hash of a 2D point into [0, 1)^2, without trigonometry.
void hash22(in vec2 p, out vec2 d)
{
    vec3 p3 = fract(vec3(p.xyx) * vec3(.1031, .1030, .0973));
    p3 += dot(p3, p3.yzx + 33.33);
    d = fract((p3.xx + p3.yz) * p3.zy);
}
