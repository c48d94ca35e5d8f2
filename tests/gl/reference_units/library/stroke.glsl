// The band of half-width s around the zero line of d0: the outline of a shape.
void stroke(in float d0, in float s, out float d)
{
    d = abs(d0) - s;
}
