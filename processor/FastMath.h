#pragma once

#include <xmmintrin.h>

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
    Float4& operator+= (Float4 b) noexcept { v = _mm_add_ps (v, b.v); return *this; }
    Float4& operator-= (Float4 b) noexcept { v = _mm_sub_ps (v, b.v); return *this; }
    Float4& operator*= (Float4 b) noexcept { v = _mm_mul_ps (v, b.v); return *this; }

    friend Float4 min (Float4 a, Float4 b) noexcept { return _mm_min_ps (a.v, b.v); }
    friend Float4 max (Float4 a, Float4 b) noexcept { return _mm_max_ps (a.v, b.v); }

    /** Magnitude of each lane (the sign bit cleared). */
    friend Float4 abs (Float4 a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }

    /** All-ones lanes where the comparison holds. */
    friend Float4 operator<= (Float4 a, Float4 b) noexcept { return _mm_cmple_ps (a.v, b.v); }
    friend Float4 operator< (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }
    friend Float4 operator> (Float4 a, Float4 b) noexcept { return _mm_cmpgt_ps (a.v, b.v); }

    /** mask ? a : b, lane by lane, for a mask made by a comparison. */
    static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
    }
};
