#pragma once

#include <optional>

namespace orvane {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// What window placement is measured against: the virtual screen spanning all
// monitors when it could be queried, otherwise the primary screen's size.
struct Desktop {
    std::optional<ScreenRect> virtual_screen;
    int primary_w = 0, primary_h = 0;
};

}  // namespace orvane
