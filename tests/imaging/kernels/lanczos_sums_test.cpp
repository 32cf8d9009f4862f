// The resampling's sums eight floats at a time give the four-wide sums'
// bytes, and both give the sums; its rows into and out of premultiplied
// floats several pixels at a time give the pixels one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/kernels/lanczos_sums.h"
#include "imaging/kernels/premultiplied.h"

namespace orvane {
namespace {

std::vector<float> random_floats(size_t n, unsigned seed, float lo, float hi) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (float& f : v) f = d(rng);
    return v;
}

std::vector<SumWidth> widths() {
    std::vector<SumWidth> all{SumWidth::four};
    if (widest_sums() == SumWidth::eight) all.push_back(SumWidth::eight);
    return all;
}

// Tap counts below, at and past each multiple of four; a row whose length
// is no multiple of eight pixels.
TEST(LanczosSums, EveryWidthGivesTheSameBytesAndTheSums) {
    for (const int taps : {1, 3, 4, 5, 7, 8, 9, 13}) {
        const size_t outputs = 37, stride = size_t(taps) + 2, source_pixels = outputs + size_t(taps);
        const std::vector<float> source = random_floats(source_pixels * 4, unsigned(taps), 0.f, 65025.f);
        const std::vector<float> weight = random_floats(outputs * stride, unsigned(taps) + 100, -0.2f, 1.f);
        std::vector<int> first(outputs), count(outputs, taps);
        for (size_t x = 0; x < outputs; ++x) first[x] = int(x);
        std::vector<std::vector<float>> by_width;
        for (const SumWidth w : widths()) {
            by_width.emplace_back(outputs * 4);
            sum_taps(w, first.data(), count.data(), weight.data(), int(stride), outputs, source.data(), by_width.back().data());
        }
        for (size_t x = 0; x < outputs; ++x)
            for (int c = 0; c < 4; ++c) {
                double want = 0;
                for (int k = 0; k < taps; ++k) want += double(source[(x + size_t(k)) * 4 + size_t(c)]) * weight[x * stride + size_t(k)];
                EXPECT_NEAR(by_width[0][x * 4 + size_t(c)], want, 1e-3 * (1 + std::abs(want))) << taps << " taps, at " << x;
            }
        for (size_t w = 1; w < by_width.size(); ++w)
            EXPECT_EQ(std::memcmp(by_width[w].data(), by_width[0].data(), outputs * 4 * sizeof(float)), 0) << taps << " taps";

        const size_t floats = 4 * 75;
        std::vector<std::vector<float>> rows;
        std::vector<const float*> row_starts;
        for (int k = 0; k < taps; ++k) rows.push_back(random_floats(floats, unsigned(k) + 7, 0.f, 65025.f));
        for (const auto& r : rows) row_starts.push_back(r.data());
        std::vector<std::vector<float>> down;
        for (const SumWidth w : widths()) {
            down.emplace_back(floats);
            sum_rows(w, row_starts.data(), weight.data(), taps, floats, down.back().data());
        }
        for (size_t i = 0; i < floats; ++i) {
            double want = 0;
            for (int k = 0; k < taps; ++k) want += double(rows[size_t(k)][i]) * weight[size_t(k)];
            EXPECT_NEAR(down[0][i], want, 1e-3 * (1 + std::abs(want))) << taps << " taps, float " << i;
        }
        for (size_t w = 1; w < down.size(); ++w)
            EXPECT_EQ(std::memcmp(down[w].data(), down[0].data(), floats * sizeof(float)), 0) << taps << " taps, down";
    }
}

// Rows of 8 * 4 + 7 pixels: eight or four at a time, then one at a time.
// Alphas around one half, past 255 and not a number among them.
TEST(LanczosSums, RowsSeveralPixelsAtATimeAsOneByOne) {
    constexpr int PIXELS = 39;
    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(PIXELS * 4);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    std::vector<float> one(PIXELS * 4);
    for (int i = 0; i < PIXELS; ++i) Quad::premultiplied(&bytes[size_t(i) * 4]).store(&one[size_t(i) * 4]);

    std::vector<float> floats = random_floats(PIXELS * 4, 6, -20.f, 300.f);
    const float alphas[] = {0.49999997f, 0.5f, 0.25f, -1.f, 255.00002f, 300.f, std::numeric_limits<float>::quiet_NaN(), 1e-30f};
    for (size_t i = 0; i < std::size(alphas); ++i) floats[i * 4 * 4 + 3] = alphas[i];
    std::vector<uint8_t> by_one(PIXELS * 4);
    for (int i = 0; i < PIXELS; ++i) Quad::load(&floats[size_t(i) * 4]).store_straight(&by_one[size_t(i) * 4]);

    for (const SumWidth w : widths()) {
        std::vector<float> row(PIXELS * 4);
        premultiply_row(w, bytes.data(), PIXELS, row.data());
        EXPECT_EQ(std::memcmp(row.data(), one.data(), row.size() * sizeof(float)), 0) << "width " << int(w);
        std::vector<uint8_t> straight(PIXELS * 4);
        unpremultiply_row(w, floats.data(), PIXELS, straight.data());
        EXPECT_EQ(straight, by_one) << "width " << int(w);
    }
}

}  // namespace
}  // namespace orvane
