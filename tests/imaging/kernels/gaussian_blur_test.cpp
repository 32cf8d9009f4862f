/*
 * Holds gaussian_blur to a direct convolution in doubles, and to properties that need no
 * reference, such as flat pictures staying flat and clear pixels lending no colour. The picture
 * builders supply hard cases of W x H pixels, exact_blur computes what each should become, and
 * max_difference reduces the comparison to one worst error. Where alpha varies,
 * exact_premultiplied_blur wraps the same convolution in a weighting by alpha and its undoing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/kernels/gaussian_blur.h"

namespace orvane {
namespace {

// Exact separable convolution with the sampled, normalised Gaussian on an
// image extended with its edge pixels; channels interleaved, ch per pixel.
template <class T>
std::vector<double> exact_blur(const T* px, int w, int h, int ch, double sigma) {
    // At six sigma the weight has fallen to exp(-18), about 1.5e-8, so cutting there cannot move
    // an 8-bit level. Sigma 40 gives r = 240, far wider than the test pictures, so most taps then
    // land on repeated edge pixels.
    const int r = int(std::ceil(6 * sigma));
    std::vector<double> k(size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    // Weights that sum to one keep a flat area at its own level.
    for (double& v : k) v /= sum;
    std::vector<double> rows(size_t(w) * h * ch), out(rows.size());
    auto at = [&](int x, int y, int c) { return size_t((y * w + x) * ch + c); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double a = 0;
                for (int i = -r; i <= r; ++i) a += k[size_t(i + r)] * px[at(std::clamp(x + i, 0, w - 1), y, c)];
                // Kept unrounded for the second pass, so the reference adds no rounding of its own
                // to the difference measured.
                rows[at(x, y, c)] = a;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double a = 0;
                for (int i = -r; i <= r; ++i) a += k[size_t(i + r)] * rows[at(x, std::clamp(y + i, 0, h - 1), c)];
                out[at(x, y, c)] = a;
            }
    return out;
}

// The same for colour weighted by alpha, turned back to straight colour.
std::vector<double> exact_premultiplied_blur(const Image& img, double sigma) {
    std::vector<double> pm(img.byte_size());
    for (size_t i = 0; i < pm.size(); i += 4) {
        const double a = img.data()[i + 3];
        // Colour 200 at alpha 51 enters the convolution as 40; alpha itself goes in unscaled.
        for (int c = 0; c < 3; ++c) pm[i + c] = img.data()[i + c] * a / 255;
        pm[i + 3] = a;
    }
    std::vector<double> out = exact_blur(pm.data(), img.width(), img.height(), 4, sigma);
    // Undoes the weighting with the blurred alpha: 40 at alpha 51 is 200 again. Where no alpha
    // arrived the colour is set to 0, which also avoids dividing by zero.
    for (size_t i = 0; i < out.size(); i += 4)
        for (int c = 0; c < 3; ++c) out[i + c] = out[i + 3] > 0 ? out[i + c] * 255 / out[i + 3] : 0;
    return out;
}

// The length comes from `want`, so `got` must hold at least as many bytes. As `want` is not
// rounded, even a perfectly rounded result can differ by 0.5.
double max_difference(const uint8_t* got, const std::vector<double>& want) {
    double worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
    return worst;
}

// Odd sizes leave partial lane blocks at the right and bottom edges.
constexpr int W = 83, H = 61;

// Each byte, alpha included, is either 0 or 255, the strongest contrast there is. The fixed seed
// makes every call return the same picture.
Image noise_image() {
    Image img(W, H);
    std::mt19937 rng(7);
    for (size_t i = 0; i < img.byte_size(); ++i) img.data()[i] = (rng() & 1) ? 255 : 0;
    return img;
}

// Noise in colour over a constant alpha, which the blur may leave out.
Image opaque_noise_image() {
    Image img = noise_image();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.at(x, y)[3] = 255;
    return img;
}

// Edges and ramps running into the image border, an opaque and a clear half.
Image shapes_image() {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = img.at(x, y);
            // Dividing by W - 1 lets the ramp reach 255 in the last column, x = 82; dividing by W
            // would end it at 251.
            p[0] = uint8_t(x * 255 / (W - 1));
            // Cells of 9 x 7 pixels fit neither 83 nor 61 evenly, so the right and bottom edges
            // cut through a cell.
            p[1] = (x / 9 + y / 7) % 2 ? 255 : 0;
            p[2] = uint8_t(x < W / 3 || y > 2 * H / 3 ? 240 : 10);
            p[3] = x < W / 2 ? 255 : 0;
        }
    return img;
}

TEST(GaussianBlur, StaysWithinThreeLevelsOfExactConvolution) {
    const Image images[] = {noise_image(), opaque_noise_image(), shapes_image()};
    for (double sigma : {1.0, 3.0, 10.0, 40.0})
        for (const Image& img : images) {
            Mask m(W, H, 0);
            // The mask is the picture's green channel: noise in two pictures, the chequered cells
            // in the third.
            for (int i = 0; i < W * H; ++i) m.data()[i] = img.data()[size_t(i) * 4 + 1];
            // The reference has to be computed first, because the next line moves the mask away.
            const std::vector<double> want = exact_blur(m.data(), W, H, 1, sigma);
            EXPECT_LE(max_difference(gaussian_blur(std::move(m), sigma).data(), want), 3.0)
                << "mask, sigma " << sigma;
        }
    for (double sigma : {1.0, 3.0, 10.0, 40.0}) {
        // With alpha constant, weighting by it cancels out, so the plain convolution over four
        // channels is the right reference here.
        const Image img = opaque_noise_image();
        EXPECT_LE(max_difference(gaussian_blur(img, sigma).data(), exact_blur(img.data(), W, H, 4, sigma)), 3.0)
            << "sigma " << sigma;
    }
}

// Where alpha varies, colour is blurred weighted by alpha: alpha within three
// levels everywhere, colour close wherever the result is at least half opaque
// (below that the 8-bit weighting magnifies rounding, invisibly).
TEST(GaussianBlur, VaryingAlphaFollowsThePremultipliedConvolution) {
    for (const Image& img : {noise_image(), shapes_image()})
        for (double sigma : {1.0, 3.0, 10.0, 40.0}) {
            const Image got = gaussian_blur(img, sigma);
            const std::vector<double> want = exact_premultiplied_blur(img, sigma);
            double alpha_worst = 0, colour_worst = 0;
            for (size_t i = 0; i < want.size(); i += 4) {
                alpha_worst = std::max(alpha_worst, std::abs(got.data()[i + 3] - want[i + 3]));
                if (want[i + 3] >= 128)
                    for (int c = 0; c < 3; ++c)
                        colour_worst = std::max(colour_worst, std::abs(got.data()[i + c] - want[i + c]));
            }
            EXPECT_LE(alpha_worst, 3.0) << "sigma " << sigma;
            EXPECT_LE(colour_worst, 8.0) << "sigma " << sigma;
        }
}

TEST(GaussianBlur, TransparentSurroundLendsNoColour) {
    Image img(40, 40, 0);  // transparent black around a white square
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) std::memset(img.at(x, y), 255, 4);
    const Image got = gaussian_blur(img, 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (got.at(x, y)[3]) {
                // White is 3 * 255 = 765, and any share of the surrounding black would lower the
                // sum. Pixels with alpha 0 are skipped, as their colour cannot be seen.
                EXPECT_EQ(got.at(x, y)[0] + got.at(x, y)[1] + got.at(x, y)[2], 765) << x << "," << y;
            }
}

TEST(GaussianBlur, FlatImageStaysExactlyFlat) {
    // The largest sigmas are many times the picture's size. The colour with alpha 3 is the
    // delicate one: weighted in 8 bits, 200 becomes 2, and 2 * 255 / 3 gives back only 170.
    for (double sigma : {0.3, 1.0, 5.0, 40.0, 150.0, 1000.0, 5000.0})
        for (uint32_t colour : {rgba(0, 1, 254, 255), rgba(255, 255, 255, 255), rgba(77, 128, 200, 3)}) {
            const Image img(W, H, colour);
            const Image got = gaussian_blur(img, sigma);
            for (int y = 0; y < H; ++y)
                ASSERT_EQ(0, std::memcmp(got.row(y), img.row(y), img.stride())) << "sigma " << sigma << " row " << y;
        }
    for (uint8_t v : {0, 1, 128, 254, 255}) {
        const Mask got = gaussian_blur(Mask(W, H, v), 951);
        EXPECT_TRUE(std::all_of(got.data(), got.data() + got.size(), [v](uint8_t p) { return p == v; })) << int(v);
    }
}

TEST(GaussianBlur, NonPositiveSigmaKeepsThePixels) {
    const Image img = noise_image();
    for (double sigma : {0.0, -3.0}) {
        // The noise holds colour under zero alpha as well, and the byte comparison demands that it
        // survives too.
        const Image got = gaussian_blur(img, sigma);
        EXPECT_EQ(0, std::memcmp(got.data(), img.data(), img.byte_size()));
    }
}

TEST(GaussianBlur, HandlesSinglePixelLines) {
    // One row and one column: only one direction can blur.
    Image row(40, 1), col(1, 40);
    for (int i = 0; i < 40; ++i) {
        std::memset(row.at(i, 0), i < 20 ? 0 : 200, 4);
        std::memset(col.at(0, i), i < 20 ? 0 : 200, 4);
    }
    const Image r = gaussian_blur(row, 3), c = gaussian_blur(col, 3);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(std::memcmp(r.at(i, 0), c.at(0, i), 4), 0) << i;
    // Pixel 0 lies 20 pixels from the first raised one, more than six sigma away, so the step adds
    // less than a level; the same holds for the far end.
    EXPECT_EQ(r.at(0, 0)[3], 0);
    EXPECT_EQ(r.at(39, 0)[3], 200);
    // The step falls midway between pixels 19 and 20, so by symmetry their levels add up to 200,
    // give or take rounding.
    EXPECT_NEAR(r.at(19, 0)[3] + r.at(20, 0)[3], 200, 1);
}

}  // namespace
}  // namespace orvane
