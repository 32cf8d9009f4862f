#pragma once

#include <string_view>

#include "imaging/image.h"

// Finishing touches on a whole image, sized in percent of its short side so
// that the look does not depend on the resolution. Both take the image by
// value: callers std::move it in (or pass clone() to keep theirs), and where
// nothing is to be done the very same pixels come back without a copy.
namespace orvane {

// Makes the image transparent outside quarter circles of radius radius_pct
// percent of the short side at its four corners. radius_pct <= 0, or a radius
// that truncates to 0, returns the image unchanged.
Image apply_rounded_corners(Image image, double radius_pct);

// Draws an opaque frame width_pct percent of the short side wide (at least
// 1 px) in color (white when unreadable): over the outer edge of the image,
// or around it on a canvas larger by twice the width when outset. With
// radius_pct > 0 the frame follows rounded corners of that radius.
// width_pct <= 0 returns the image unchanged.
Image apply_border(Image image, std::string_view color, double width_pct, double radius_pct = 0,
                   bool outset = false);

}  // namespace orvane
