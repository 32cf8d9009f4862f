#pragma once

#include <cstddef>

namespace orvane {

// The two inner sums of the Lanczos resampling, over premultiplied RGBA
// floats: each output pixel's taps along a row, and each output row's taps
// down the rows. Four floats at a time (SSE2, every x86-64), or eight where
// the processor has AVX2: the same multiplications and additions in the
// same order for every float, so the same bytes either way.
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

}  // namespace orvane
