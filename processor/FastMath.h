#pragma once

#include <emmintrin.h>

#include <cstddef>

/** Four single-precision lanes travelling together (channel 0, channel 1, channel 0,
    channel 1 in the engine). A thin wrapper over SSE so the DSP reads like scalar code. */
struct Float4
{
    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (__m128 x) noexcept : v (x) {}
    explicit Float4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    Float4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static Float4 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    float operator[] (int lane) const noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return lanes[lane];
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a.v, b.v); }
    Float4& operator+= (Float4 b) noexcept
    {
        v = _mm_add_ps (v, b.v);
        return *this;
    }
    Float4& operator-= (Float4 b) noexcept
    {
        v = _mm_sub_ps (v, b.v);
        return *this;
    }
    Float4& operator*= (Float4 b) noexcept
    {
        v = _mm_mul_ps (v, b.v);
        return *this;
    }

    friend Float4 min (Float4 a, Float4 b) noexcept { return _mm_min_ps (a.v, b.v); }
    friend Float4 max (Float4 a, Float4 b) noexcept { return _mm_max_ps (a.v, b.v); }

    /** Magnitude of each lane (the sign bit cleared). */
    friend Float4 abs (Float4 a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }

    /** All-ones lanes where the comparison holds. */
    // The formatter would take the space out of "operator< (".
    // clang-format off
    friend Float4 operator<= (Float4 a, Float4 b) noexcept { return _mm_cmple_ps (a.v, b.v); }
    friend Float4 operator< (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }
    friend Float4 operator> (Float4 a, Float4 b) noexcept { return _mm_cmpgt_ps (a.v, b.v); }
    // clang-format on

    /** mask ? a : b, lane by lane, for a mask made by a comparison. */
    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
    }

    /** (a0, a1, b0, b1): the first two lanes of each, e.g. channels 0 and 1 of two bands. */
    static Float4 lowHalves (Float4 a, Float4 b) noexcept { return _mm_movelh_ps (a.v, b.v); }

    /** (a0, a1, a0, a1) and (a2, a3, a2, a3): one half of the lanes repeated. */
    Float4 lowHalfTwice() const noexcept { return _mm_movelh_ps (v, v); }
    Float4 highHalfTwice() const noexcept { return _mm_movehl_ps (v, v); }
};

/** True when no lane is NaN or infinite (x - x is 0 exactly for finite x, NaN otherwise). */
inline bool allFinite (Float4 x) noexcept
{
    return _mm_movemask_ps (_mm_cmpeq_ps (_mm_sub_ps (x.v, x.v), _mm_setzero_ps())) == 0xf;
}

/** Base-2 logarithm approximation for x > 0 (fastlog2 of the fastapprox collection): the
    exponent from the bit pattern plus a rational fit of the mantissa. The operation order
    is part of the result and must stay as written. */
inline Float4 fastLog2 (Float4 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x.v);
    const Float4 mantissa = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007FFFFF)),
                                                            _mm_set1_epi32 (0x3F000000)));
    // x > 0 leaves the top bit clear, so the signed conversion reads the pattern as unsigned.
    const Float4 y = Float4 (_mm_cvtepi32_ps (bits)) * Float4 (1.1920929e-07f);

    return ((y - Float4 (124.225517f)) - Float4 (1.4980303f) * mantissa)
           - Float4 (1.72588003f) / (Float4 (0.35208872f) + mantissa);
}

/** Power of two approximation (fastpow2 of the fastapprox collection): builds the result's
    bit pattern from a rational fit of the fractional part. Exponents below -126 give the
    smallest normal result; the pattern overflows for exponents of about 128 and above. */
inline Float4 fastPow2 (Float4 p) noexcept
{
    const Float4 offset = _mm_and_ps ((p < Float4 (0.0f)).v, _mm_set1_ps (1.0f));
    const Float4 c = max (p, Float4 (-126.0f));
    const Float4 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (c.v));
    const Float4 z = (c - truncated) + offset;
    const Float4 v = ((Float4 (27.7280235f) / (Float4 (4.84252548f) - z)) + (Float4 (121.274055f) + c))
                     - Float4 (1.49012911f) * z;

    return _mm_castsi128_ps (_mm_cvttps_epi32 ((v * Float4 (8388608.0f)).v));
}

/** Scratch space for a run of Float4 values. Left uninitialised: every entry is written
    before it is read, and zeroing it would cost a store per entry on the audio thread. */
template <std::size_t size>
struct Float4Scratch
{
    __m128 values[size];

    Float4 operator[] (int index) const noexcept { return values[index]; }
    void set (int index, Float4 x) noexcept { values[index] = x.v; }
};
