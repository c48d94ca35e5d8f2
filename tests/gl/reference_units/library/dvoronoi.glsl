#version 130
const vec3 c = vec3(1., 0., -1.);
void hash22(in vec2 p, out vec2 d);

// Euclidean distance between two points.
void dist(in vec2 a, in vec2 b, out float d)
{
    d = length(b - a);
}

// The control point (cell corner plus hash) nearest to x among the 3 x 3 cells around it;
// of two equally near points the first met wins.
void nearest_controlpoint(in vec2 x, out vec2 p)
{
    vec2 y = floor(x);
    float best = 1.e5;
    for(int i = -1; i <= 1; ++i)
        for(int j = -1; j <= 1; ++j)
        {
            vec2 q = y + vec2(float(i), float(j)), h;
            hash22(q, h);
            vec2 candidate = q + h;
            float e;
            dist(x, candidate, e);
            if(e < best)
            {
                best = e;
                p = candidate;
            }
        }
}

// Distance d from x to the nearest border of its cell, the cell's control point p, and
// control_distance, half the distance from p to its nearest neighbouring control point.
// The 5 x 5 neighbour window is centred on the cell that owns p.
void dvoronoi(in vec2 x, out float d, out vec2 p, out float control_distance)
{
    nearest_controlpoint(x, p);
    vec2 y = floor(p);
    d = 1.e4;
    control_distance = 1.e4;
    for(int i = -2; i <= 2; ++i)
        for(int j = -2; j <= 2; ++j)
        {
            if(i == 0 && j == 0) continue;
            vec2 q = y + vec2(float(i), float(j)), h;
            hash22(q, h);
            vec2 dp = q + h;
            vec2 o = p - dp;
            float l = length(o);
            d = min(d, abs(.5 * l - dot(x - dp, o) / l));
            control_distance = min(control_distance, .5 * l);
        }
}
