/*
 * Turns window sizes and positions into short strings and back, and decides whether a stored place
 * is still usable on the present desktop. The parsers consume a string_view from the front and
 * accept the text only when nothing is left over. The visibility checks build on them, so
 * malformed text counts as not visible. The remaining functions work out centred places and push a
 * frame back into an area.
 */
#include "ui/window_geometry.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace orvane {
namespace {

// Plain division rounds towards zero: -3 / 2 is -1, while this gives -2.
int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

std::string coordinate(int v) {
    std::string s = "+";
    return s.append(std::to_string(v));
}

// Reads decimal digits at the front of `s`; fails on none or overflow.
bool read_digits(std::string_view& s, int& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars takes a minus sign itself, so one is refused here; otherwise "+--5" would read as
    // 5.
    if (ec != std::errc() || ptr == s.data() || s[0] == '-' || s[0] == '+') return false;
    s.remove_prefix(size_t(ptr - s.data()));
    return true;
}

// A coordinate: "+", "-" or "+-", then digits.
bool read_coordinate(std::string_view& s, int& out) {
    bool negative = false;
    if (s.starts_with("+-")) {
        negative = true;
        s.remove_prefix(2);
    } else if (s.starts_with("+") || s.starts_with("-")) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    } else {
        return false;
    }
    if (!read_digits(s, out)) return false;
    // The digits give 0 to INT_MAX, so the negation cannot overflow.
    if (negative) out = -out;
    return true;
}

}  // namespace

std::string format_geometry(const Geometry& g) {
    return std::to_string(g.w) + "x" + std::to_string(g.h) + coordinate(g.x) + coordinate(g.y);
}

std::string format_position(const Position& p) { return coordinate(p.x) + coordinate(p.y); }

std::optional<Geometry> parse_geometry(const std::string& text) {
    std::string_view s = text;
    Geometry g;
    if (!read_digits(s, g.w) || !s.starts_with("x")) return std::nullopt;
    s.remove_prefix(1);
    if (!read_digits(s, g.h) || !read_coordinate(s, g.x) || !read_coordinate(s, g.y) || !s.empty())
        return std::nullopt;
    return g;
}

std::optional<Position> parse_position(const std::string& text) {
    std::string_view s = text;
    Position p;
    if (!read_coordinate(s, p.x) || !read_coordinate(s, p.y) || !s.empty()) return std::nullopt;
    return p;
}

bool is_geometry_visible(const std::string& s, const Desktop& d) {
    const auto g = parse_geometry(s);
    if (!g) return false;
    // 64-bit sums: stored values come from a file and may be huge.
    const long long x = g->x, y = g->y, w = g->w, h = g->h;
    // A window larger than the screen would hide its own controls.
    if (w > (d.virtual_screen ? d.virtual_screen->w : d.primary_w) ||
        h > (d.virtual_screen ? d.virtual_screen->h : d.primary_h))
        return false;
    // On a virtual screen of 1920 x 1080 at 0,0, x may reach 1870 and y 1030, while x + w must be
    // at least 50 and y + h at least 10.
    if (const auto& v = d.virtual_screen) {
        return !(x + w < v->x + 50LL || x > v->x + (long long)v->w - 50 || y + h < v->y + 10LL ||
                 y > v->y + (long long)v->h - 50);
    }
    return !(x + w < 50 || x > d.primary_w - 50LL || y < -10 || y > d.primary_h - 50LL);
}

// A position carries no size, so only the top-left corner is tested: on a primary screen 1920
// wide, without a virtual screen, x passes from -49 to 1869.
bool is_pos_visible(const std::string& s, const Desktop& d) {
    const auto p = parse_position(s);
    if (!p) return false;
    const long long x = p->x, y = p->y;
    if (const auto& v = d.virtual_screen) {
        return v->x - 50LL < x && x < v->x + (long long)v->w - 50 && v->y - 10LL < y &&
               y < v->y + (long long)v->h - 50;
    }
    return -50 < x && x < d.primary_w - 50LL && -10 < y && y < d.primary_h - 50LL;
}

Geometry default_main_geometry(int w, int h, const Desktop& d) {
    return {w, h, floor_half(d.primary_w - w), floor_half(d.primary_h - h)};
}

ScreenRect keep_inside(const ScreenRect& frame, const ScreenRect& area) {
    ScreenRect r = frame;
    // The max is applied last so that the left edge wins: in an area from 0 to 1000, a frame 300
    // wide at 900 moves to 700, and one 1200 wide goes to 0.
    r.x = std::max(area.x, std::min(r.x, area.x + area.w - r.w));
    r.y = std::max(area.y, std::min(r.y, area.y + area.h - r.h));
    return r;
}

Position center_on_parent(const ScreenRect& parent, int ww, int wh, const ScreenRect& area) {
    const ScreenRect r = keep_inside(
        {parent.x + floor_half(parent.w - ww), parent.y + floor_half(parent.h - wh), ww, wh}, area);
    return {r.x, r.y};
}

}  // namespace orvane
