#version 130

void rshort(in float off, out float val);

// Word `off` of the text data texture decoded as an IEEE 754 binary16 number. An exponent
// field of 31 reads as an ordinary number, never as an infinity or NaN.
void rfloat(in float off, out float val)
{
    float d;
    rshort(off, d);
    float sign = floor(d / 32768.);
    float exponent = floor(d / 1024. - 32. * sign);
    float significand = d - 32768. * sign - 1024. * exponent;
    float s = mix(1., -1., sign);
    if (exponent == 0.)
        val = s * 5.960464477539063e-08 * significand;
    else
        val = s * (1. + significand * 9.765625e-4) * exp2(exponent - 15.);
}
