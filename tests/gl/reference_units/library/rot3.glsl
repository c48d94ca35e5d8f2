// Rotation by the angles p: Rx(p.x) * Ry(p.y) * Rz(-p.z), applied to column vectors, the
// z factor first. Matrices are given column by column.
void rot3(in vec3 p, out mat3 rot)
{
    float cx = cos(p.x), sx = sin(p.x);
    float cy = cos(p.y), sy = sin(p.y);
    float cz = cos(p.z), sz = sin(p.z);
    rot = mat3(1., 0., 0., 0., cx, sx, 0., -sx, cx)
        * mat3(cy, 0., -sy, 0., 1., 0., sy, 0., cy)
        * mat3(cz, -sz, 0., sz, cz, 0., 0., 0., 1.);
}
