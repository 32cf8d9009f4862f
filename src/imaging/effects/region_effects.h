#pragma once

#include <string_view>
#include <vector>

#include "imaging/image.h"
#include "imaging/mask.h"
#include "imaging/rect.h"

// Effects placed by rectangular regions: fade or blur outside one region,
// blur inside several. Each returns a new image of the input's size and
// leaves the input alone. feather is the softness of the region edge as a
// fraction of the image's short side; radius_pct the corner radius of each
// region in percent of its own short side (0 or less: square corners).
namespace orvane {

// Fills region, corners inclusive and clipped to the mask, with value; its
// corners are quarter circles when radius_pct > 0.
void draw_region(Mask& mask, const Rect& region, uint8_t value, double radius_pct = 0);

// Standard deviation in pixels of the mask blur that a feather gives on a
// width x height image; 0 keeps a hard edge.
int feather_sigma(int width, int height, double feather);

// The mask blurred by the feather of its own size.
Mask feather_mask(Mask mask, double feather);

// Everything outside region fades towards color (an unreadable colour fades
// towards white) at strength opacity, 0 ... 1.
Image apply_soft_focus(const Image& image, const Rect& region, double opacity = 0.9, double feather = 0.07,
                       std::string_view color = "#ffffff", double radius_pct = 0);

// Everything outside region is blurred with standard deviation blur_radius.
Image apply_soft_focus_blur(const Image& image, const Rect& region, double blur_radius = 40,
                            double feather = 0.07, double radius_pct = 0);

// Everything inside the regions is blurred, overlaps once; no regions: an
// unchanged copy.
Image apply_blur_hide(const Image& image, const std::vector<Rect>& regions, double blur_radius = 40,
                      double feather = 0.03, double radius_pct = 0);
Image apply_blur_hide(const Image& image, const Rect& region, double blur_radius = 40, double feather = 0.03,
                      double radius_pct = 0);

}  // namespace orvane
