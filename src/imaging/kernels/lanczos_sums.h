#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane {

// The inner loops of the Lanczos resampling: its two sums over
// premultiplied RGBA floats (each output pixel's taps along a row, and each
// output row's taps down the rows) and the rows into and out of those
// floats. Four floats at a time (SSE2, every x86-64), or eight where the
// processor has AVX2: the same operations in the same order for every
// float, so the same bytes either way.
enum class SumWidth { four, eight };

// Eight where this processor and build can, else four; eight may be asked
// for only where this says so.
SumWidth widest_sums();

// For each of `outputs` pixels x: the sum over k < count[x] of the pixel
// first[x] + k of `source` times weight[x * stride + k].
void sum_taps(SumWidth width, const int* first, const int* count, const float* weight, int stride, size_t outputs,
              const float* source, float* out);

// For each of `floats` floats i: the sum over k < n of rows[k][i] * w[k].
void sum_rows(SumWidth width, const float* const* rows, const float* w, int n, size_t floats, float* out);

// premultiply_row and unpremultiply_row of premultiplied.h, the same values,
// eight floats at a time where `width` says so.
void premultiply_row(SumWidth width, const uint8_t* px, int count, float* out);
void unpremultiply_row(SumWidth width, const float* in, int count, uint8_t* px);

}  // namespace orvane
