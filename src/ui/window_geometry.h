#pragma once

#include <optional>
#include <string>

#include "platform/base/screen.h"

namespace orvane {

struct Geometry {
    int w = 0, h = 0, x = 0, y = 0;
};

struct Position {
    int x = 0, y = 0;
};

// "WxH+X+Y" and "+X+Y"; a negative coordinate is written "+-1500".
std::string format_geometry(const Geometry& g);
std::string format_position(const Position& p);
// The whole string must match; anything else gives none.
std::optional<Geometry> parse_geometry(const std::string& s);
std::optional<Position> parse_position(const std::string& s);

// The main window's rule: bounds themselves pass.
bool is_geometry_visible(const std::string& s, const Desktop& desktop);
// The dialogs' rule: strict, a value on a bound fails.
bool is_pos_visible(const std::string& s, const Desktop& desktop);

// The main window's default place: a w x h content area centred on the
// primary screen (halves rounded down).
Geometry default_main_geometry(int w, int h, const Desktop& desktop);

// `frame` moved as little as possible so that it lies inside `area` (the
// screen minus its task bars). A frame larger than the area keeps its top-left
// corner inside, so the title bar and close box stay within reach.
ScreenRect keep_inside(const ScreenRect& frame, const ScreenRect& area);

// Where a window frame of size ww x wh goes when centred over its parent's
// frame (halves rounded down), kept inside `area`.
Position center_on_parent(const ScreenRect& parent, int ww, int wh, const ScreenRect& area);

}  // namespace orvane
