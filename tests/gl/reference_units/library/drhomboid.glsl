#version 130
void dbox(in vec2 x, in vec2 b, out float d);

// Parallelogram of half-extents b whose top edge stands tilt to the right of its bottom
// edge: the argument is sheared, then measured as a box.
void drhomboid(in vec2 x, in vec2 b, in float tilt, out float dst)
{
    x.x -= tilt / 2. / b.y * x.y;
    dbox(x, b, dst);
}
