#include "imaging/kernels/gaussian_blur.h"

#include <algorithm>
#include <atomic>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/parallel_rows.h"

// The blur is Deriche's recursive (IIR) approximation of the Gaussian, run
// along rows and then along columns. Its fourth-order impulse response
//   h(n) = sum_k (a_k cos(w_k n / s) + b_k sin(w_k n / s)) exp(-l_k n / s)
// differs from a sampled Gaussian by well under one level of 255. Each term is
// Re(c_k z_k^n) with c_k = a_k - i b_k and z_k = exp((-l_k + i w_k) / s), and is
// run as a complex one-pole recursion: unlike the expanded real polynomial it
// stays accurate in float for poles close to 1 (sigma in the thousands, as
// the feathering of a large photograph needs).

namespace orvane {
namespace {

// Signals filtered side by side: LANES bytes of one row, or LANES / channels
// rows next to each other. Divisible by 1, 3 and 4 channels.
constexpr int LANES = 12;
// Keeps the poles distinct from 1 in float; far beyond any image size.
constexpr double MAX_SIGMA = 1e6;

struct Pole {
    float zr, zi;  // z
    float cr, ci;  // c, scaled so that the whole filter has gain 1
    float qr, qi;  // c / (1 - z): the state after a constant unit input
};

struct Filter {
    Pole pole[2];
    float centre;  // h(0), which the forward and backward runs both contain
};

Filter make_filter(double sigma) {
    static constexpr double a[2] = {1.680, -0.6803}, b[2] = {3.735, -0.2598};
    static constexpr double l[2] = {1.783, 1.723}, w[2] = {0.6318, 1.997};
    sigma = std::min(sigma, MAX_SIGMA);
    std::complex<double> z[2], c[2];
    double gain = 0;
    for (int k = 0; k < 2; ++k) {
        const auto exact = std::polar(std::exp(-l[k] / sigma), w[k] / sigma);
        // The gain is computed for the float poles actually used, so that a
        // flat signal comes out flat.
        z[k] = {double(float(exact.real())), double(float(exact.imag()))};
        c[k] = {a[k], -b[k]};
        gain += 2 * std::real(c[k] / (1.0 - z[k])) - c[k].real();
    }
    Filter f{};
    for (int k = 0; k < 2; ++k) {
        c[k] /= gain;
        const auto q = c[k] / (1.0 - z[k]);
        f.pole[k] = {float(z[k].real()), float(z[k].imag()), float(c[k].real()),
                     float(c[k].imag()),  float(q.real()),    float(q.imag())};
        f.centre += float(c[k].real());
    }
    return f;
}

// Four floats in one vector register (GCC and Clang vector extensions: SSE
// on x86-64, NEON on ARM).
typedef float f4 __attribute__((vector_size(16)));
typedef int32_t i4 __attribute__((vector_size(16)));
typedef uint8_t u4 __attribute__((vector_size(4)));

constexpr int VECS = LANES / 4;

// Samples are lifted by 1 while filtered, so that no state decays through the
// subnormal range over long runs of black, which some CPUs compute a hundred
// times slower. The filter's gain of 1 carries the lift through unchanged.
constexpr float LIFT = 1.f;

inline f4 load4(const uint8_t* p) {
    u4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, f4) + LIFT;
}

inline void store4(uint8_t* p, f4 v) {
    const f4 lo = {0.5f, 0.5f, 0.5f, 0.5f}, hi = lo + 255.f;
    v += 0.5f - LIFT;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    const u4 b = __builtin_convertvector(__builtin_convertvector(v, i4), u4);
    std::memcpy(p, &b, 4);
}

// The state of both poles for LANES signals.
struct State {
    f4 re[2][VECS], im[2][VECS];

    // Steady state for signals that have been constant at p[l] forever:
    // this is what extending the input with its edge values means.
    void start(const Filter& f, const uint8_t* p) {
        for (int v = 0; v < VECS; ++v) {
            const f4 x = load4(p + 4 * v);
            for (int k = 0; k < 2; ++k) {
                re[k][v] = f.pole[k].qr * x;
                im[k][v] = f.pole[k].qi * x;
            }
        }
    }

    // s = z s + c x for both poles; returns the sum of the real parts.
    f4 step(const Filter& f, int v, f4 x) {
        f4 out = {};
        for (int k = 0; k < 2; ++k) {
            const Pole& p = f.pole[k];
            const f4 r = p.zr * re[k][v] - p.zi * im[k][v] + p.cr * x;
            const f4 i = p.zi * re[k][v] + p.zr * im[k][v] + p.ci * x;
            re[k][v] = r;
            im[k][v] = i;
            out += r;
        }
        return out;
    }
};

// Where the loader can choose a function at start-up (GNU ifunc), the kernel
// is also built for AVX2 with FMA, which runs it about a quarter faster.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define FAST_CPU_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define FAST_CPU_CLONES
#endif

// Blurs LANES signals of n samples in place; sample i of signal l is
// base[i * step + l]. fwd holds n * VECS vectors of scratch.
FAST_CPU_CLONES void filter_lanes(uint8_t* base, ptrdiff_t step, int n, const Filter& f, f4* fwd) {
    State s;
    s.start(f, base);
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = base + i * step;
        for (int v = 0; v < VECS; ++v) {
            const f4 x = load4(p + 4 * v);
            fwd[size_t(i) * VECS + v] = s.step(f, v, x) - f.centre * x;
        }
    }
    s.start(f, base + (n - 1) * step);
    for (int i = n - 1; i >= 0; --i) {
        uint8_t* p = base + i * step;
        for (int v = 0; v < VECS; ++v)
            store4(p + 4 * v, fwd[size_t(i) * VECS + v] + s.step(f, v, load4(p + 4 * v)));
    }
}

struct Plane {
    uint8_t* data;
    int w, h;
    size_t stride;
    uint8_t* row(int y) const { return data + size_t(y) * stride; }
};

// A thread is worth starting for some 64 K samples.
int min_slice(int samples_per_item) { return std::max(1, 65536 / std::max(1, samples_per_item)); }

// Filters down the columns in place. Pixels hold PX bytes of which the first
// CH are blurred; LANES / CH pixels of a row are taken at a time.
template <int PX, int CH>
void blur_columns(Plane pl, const Filter& f) {
    constexpr int per_block = LANES / CH;
    const int blocks = (pl.w + per_block - 1) / per_block;
    parallel_rows(blocks, [&](int b0, int b1) {
        std::vector<f4> fwd(size_t(pl.h) * VECS);
        std::vector<uint8_t> lanes(size_t(pl.h) * LANES, 0);
        for (int b = b0; b < b1; ++b) {
            const int x0 = b * per_block, used = std::min(per_block, pl.w - x0);
            if (PX == CH && used == per_block) {  // whole block in place: no copies
                filter_lanes(pl.row(0) + x0 * PX, ptrdiff_t(pl.stride), pl.h, f, fwd.data());
                continue;
            }
            for (int y = 0; y < pl.h; ++y)
                for (int i = 0; i < used; ++i)
                    std::memcpy(&lanes[size_t(y) * LANES + i * CH], pl.row(y) + (x0 + i) * PX, CH);
            filter_lanes(lanes.data(), LANES, pl.h, f, fwd.data());
            for (int y = 0; y < pl.h; ++y)
                for (int i = 0; i < used; ++i)
                    std::memcpy(pl.row(y) + (x0 + i) * PX, &lanes[size_t(y) * LANES + i * CH], CH);
        }
    }, min_slice(pl.h * LANES));
}

// Filters along the rows of src into dst (which may be src), LANES / CH rows
// side by side. Pixels hold PX bytes of which the first CH are blurred; the
// others are copied.
template <int PX, int CH>
void blur_rows(Plane src, Plane dst, const Filter& f) {
    constexpr int group = LANES / CH;
    const int groups = (src.h + group - 1) / group;
    parallel_rows(groups, [&](int g0, int g1) {
        std::vector<f4> fwd(size_t(src.w) * VECS);
        std::vector<uint8_t> lanes(size_t(src.w) * LANES, 0);
        for (int g = g0; g < g1; ++g) {
            const int y0 = g * group, rows = std::min(group, src.h - y0);
            for (int r = 0; r < rows; ++r) {
                const uint8_t* s = src.row(y0 + r);
                for (int x = 0; x < src.w; ++x) std::memcpy(&lanes[size_t(x) * LANES + r * CH], s + x * PX, CH);
            }
            filter_lanes(lanes.data(), LANES, src.w, f, fwd.data());
            for (int r = 0; r < rows; ++r) {
                const uint8_t* s = src.row(y0 + r);
                uint8_t* d = dst.row(y0 + r);
                for (int x = 0; x < src.w; ++x) {
                    std::memcpy(d + x * PX, &lanes[size_t(x) * LANES + r * CH], CH);
                    if constexpr (CH < PX) std::memcpy(d + x * PX + CH, s + x * PX + CH, PX - CH);
                }
            }
        }
    }, min_slice(src.w * LANES));
}

// True when every pixel has the same alpha (an opaque photograph): blurring
// alpha then changes nothing and a quarter of the work can be left out.
bool constant_alpha(const Image& img) {
    const uint8_t a = img.data()[3];
    std::atomic<bool> constant = true;
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1 && constant; ++y) {
            const uint8_t* p = img.row(y);
            uint8_t differs = 0;
            for (int x = 0; x < img.width(); ++x) differs |= p[x * 4 + 3] ^ a;
            if (differs) constant = false;
        }
    }, min_slice(img.width()));
    return constant;
}

// The column pass always takes all four channels: a constant alpha stays
// exactly constant, and working in place beats gathering three of four bytes.
template <int CH>
void blur_rgba(const Image& src, Image& out, const Filter& f) {
    const Plane in{const_cast<uint8_t*>(src.data()), src.width(), src.height(), src.stride()};
    const Plane to{out.data(), out.width(), out.height(), out.stride()};
    blur_rows<4, CH>(in, to, f);  // only reads from in
    blur_columns<4, 4>(to, f);
}

// Colour weighted by alpha, rounded: what is blurred when alpha varies, so
// that the colour of transparent pixels cannot seep into visible ones.
Image premultiplied(const Image& src) {
    Image out(src.width(), src.height());
    parallel_rows(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = src.row(y);
            uint8_t* d = out.row(y);
            for (int x = 0; x < src.width(); ++x, s += 4, d += 4) {
                const uint32_t a = s[3];
                for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + 127) / 255);
                d[3] = s[3];
            }
        }
    }, min_slice(src.width()));
    return out;
}

void unpremultiply(Image& img) {
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = img.row(y);
            for (int x = 0; x < img.width(); ++x, p += 4) {
                const uint32_t a = p[3];
                for (int c = 0; c < 3; ++c) p[c] = a ? uint8_t(std::min<uint32_t>(255, (p[c] * 255 + a / 2) / a)) : 0;
            }
        }
    }, min_slice(img.width()));
}

}  // namespace

Image gaussian_blur(const Image& src, double sigma) {
    if (src.empty() || !(sigma > 0)) return src.clone();
    const Filter f = make_filter(sigma);
    if (constant_alpha(src)) {
        Image out(src.width(), src.height());
        blur_rgba<3>(src, out, f);
        return out;
    }
    Image out = premultiplied(src);
    blur_rgba<4>(out, out, f);
    unpremultiply(out);
    return out;
}

Mask gaussian_blur(Mask mask, double sigma) {
    if (!mask.px || !(sigma > 0)) return mask;
    const Filter f = make_filter(sigma);
    const Plane pl{mask.data(), mask.w, mask.h, size_t(mask.w)};
    blur_rows<1, 1>(pl, pl, f);
    blur_columns<1, 1>(pl, f);
    return mask;
}

}  // namespace orvane
