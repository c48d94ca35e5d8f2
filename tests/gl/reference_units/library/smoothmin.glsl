// Union of two distances that rounds the crease over a blend radius k.
void smoothmin(in float a, in float b, in float k, out float dst)
{
    float h = max(k - abs(a - b), 0.) / k;
    dst = min(a, b) - h * h * h * k / 6.;
}
