#include "imaging/effects/region_effects.h"

#include <algorithm>
#include <cstring>

#include "imaging/kernels/gaussian_blur.h"
#include "imaging/kernels/mask_ops.h"
#include "imaging/parallel_rows.h"
#include "imaging/color.h"
#include "imaging/effects/rounded_box.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// 255 * opacity truncated, within 0 ... 255.
uint8_t fade_alpha(double opacity) {
    const double v = 255 * opacity;
    return v > 0 ? uint8_t(std::min(v, 255.0)) : 0;
}

// The columns (or rows) first ... last of length pixels, blurred: 255 inside.
Mask blurred_span(int length, int first, int last, int sigma) {
    Mask span(length, 1, 0);
    first = std::max(first, 0);
    last = std::min(last, length - 1);
    if (first <= last) std::memset(span.data() + first, 255, size_t(last - first + 1));
    return gaussian_blur(std::move(span), sigma);
}

// out[x] = offset + scale * profile[x], truncated; kept apart so that it vectorises.
void scale_row(uint8_t* __restrict out, const uint8_t* __restrict profile, int w, float offset, float scale) {
    for (int x = 0; x < w; ++x) out[x] = uint8_t(int(offset + scale * profile[x]));
}

// The feathered mask of one square-cornered region. Blurring is separable and
// the region is a product of a column span and a row span, so the blurred
// mask is the product of their blurred profiles: two short blurs instead of
// one over the whole mask, within a level of it.
Mask feathered_box(int w, int h, const Rect& r, uint8_t outside, uint8_t inside, int sigma) {
    const Mask cols = blurred_span(w, r.x0, r.x1, sigma), rows = blurred_span(h, r.y0, r.y1, sigma);
    Mask mask(w, h);
    parallel_rows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            scale_row(mask.row(y), cols.data(), w, outside + 0.5f, (inside - outside) * rows.data()[y] / 65025.f);
    }, std::max(1, 65536 / w));
    return mask;
}

// The mask of an effect: outside everywhere, inside on the regions, feathered.
Mask region_mask(const Image& image, const std::vector<Rect>& regions, uint8_t outside, uint8_t inside,
                 double feather, double radius_pct) {
    const int w = image.width(), h = image.height(), sigma = feather_sigma(w, h, feather);
    if (sigma > 0 && regions.size() == 1 && radius_pct <= 0)
        return feathered_box(w, h, regions.front(), outside, inside, sigma);
    Mask mask(w, h, outside);
    for (const Rect& r : regions) draw_region(mask, r, inside, radius_pct);
    return feather_mask(std::move(mask), feather);
}

// base where the mask is 0, its blur where the mask is 255.
Image blend_with_blur(const Image& base, const Mask& mask, double blur_radius) {
    Image out = gaussian_blur(base, blur_radius);
    mask_composite(out, base, mask);
    return out;
}

}  // namespace

void draw_region(Mask& mask, const Rect& region, uint8_t value, double radius_pct) {
    const int r = radius_pct > 0 ? corner_radius(std::min(region.x1 - region.x0, region.y1 - region.y0), radius_pct) : 0;
    fill_box(mask, {region.x0, region.y0, region.x1, region.y1, r}, value);
}

int feather_sigma(int width, int height, double feather) {
    return truncate_to_int(std::min(width, height) * std::max(0.0, feather));
}

Mask feather_mask(Mask mask, double feather) {
    const int sigma = feather_sigma(mask.w, mask.h, feather);
    return sigma > 0 ? gaussian_blur(std::move(mask), sigma) : std::move(mask);
}

Image apply_soft_focus(const Image& image, const Rect& region, double opacity, double feather,
                       std::string_view color, double radius_pct) {
    const Mask mask = region_mask(image, {region}, fade_alpha(opacity), 0, feather, radius_pct);
    return colour_over(image, rgb_or_white(color), mask);
}

Image apply_soft_focus_blur(const Image& image, const Rect& region, double blur_radius, double feather,
                            double radius_pct) {
    return blend_with_blur(image, region_mask(image, {region}, 255, 0, feather, radius_pct), blur_radius);
}

Image apply_blur_hide(const Image& image, const std::vector<Rect>& regions, double blur_radius, double feather,
                      double radius_pct) {
    if (regions.empty()) return image.clone();
    return blend_with_blur(image, region_mask(image, regions, 0, 255, feather, radius_pct), blur_radius);
}

Image apply_blur_hide(const Image& image, const Rect& region, double blur_radius, double feather,
                      double radius_pct) {
    return apply_blur_hide(image, std::vector<Rect>{region}, blur_radius, feather, radius_pct);
}

}  // namespace orvane
