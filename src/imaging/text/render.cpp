#include "imaging/text/render.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <hb-ft.h>
#include <hb.h>

#include "imaging/color.h"
#include "imaging/text/font_lookup.h"
#include FT_OUTLINE_H

namespace orvane {
namespace {

// Outlines as designed, unhinted, so that advances and ink agree with HarfBuzz's positions.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// The inked pixels of one glyph, trimmed to its ink, at their place in the layout.
struct Ink {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> alpha;  // w * h coverage values
};

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    void add(const Ink& ink) {
        left = std::min(left, ink.x), top = std::min(top, ink.y);
        right = std::max(right, ink.x + ink.w), bottom = std::max(bottom, ink.y + ink.h);
    }
    bool empty() const { return left >= right; }
};

int pixels(FT_Pos v26_6) { return int((v26_6 + 32) >> 6); }

// Lines end at "\r\n", "\n" or "\r".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Copies the non-zero part of a rendered glyph bitmap whose top-left pixel lies at (x, y).
Ink trimmed(const FT_Bitmap& bm, int x, int y) {
    int x0 = int(bm.width), x1 = 0, y0 = int(bm.rows), y1 = 0;
    for (int r = 0; r < int(bm.rows); ++r) {
        const uint8_t* row = bm.buffer + r * bm.pitch;
        for (int c = 0; c < int(bm.width); ++c) {
            if (!row[c]) continue;
            x0 = std::min(x0, c), x1 = std::max(x1, c + 1), y0 = std::min(y0, r), y1 = r + 1;
        }
    }
    Ink ink;
    if (x0 >= x1) return ink;
    ink = {x + x0, y + y0, x1 - x0, y1 - y0, {}};
    ink.alpha.resize(size_t(ink.w) * size_t(ink.h));
    for (int r = 0; r < ink.h; ++r)
        std::copy_n(bm.buffer + (y0 + r) * bm.pitch + x0, ink.w, ink.alpha.begin() + ptrdiff_t(r) * ink.w);
    return ink;
}

// Rasterises the glyph with its origin at (x, y) in 26.6 pixels, y downwards;
// the fraction of a pixel is kept by moving the outline before rendering.
Ink rasterize(FT_Face face, unsigned glyph, FT_Pos x, FT_Pos y) {
    if (FT_Load_Glyph(face, glyph, LOAD_FLAGS) != 0) return {};
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    const FT_Pos ix = x >> 6, iy = y >> 6;
    FT_Outline_Translate(&slot->outline, x - ix * 64, -(y - iy * 64));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return {};
    return trimmed(slot->bitmap, int(ix) + slot->bitmap_left, int(iy) - slot->bitmap_top);
}

// A glyph and its origin in 26.6 pixels, y downwards.
struct Placed {
    unsigned glyph;
    FT_Pos x, y;
};

// Shapes one line, the pen starting at (0, baseline), and notes how far the
// pens reach left and right.
void shape_line(hb_font_t* font, std::string_view line, int baseline, std::vector<Placed>& out, FT_Pos& left,
                FT_Pos& right) {
    if (line.empty()) return;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, line.data(), int(line.size()), 0, int(line.size()));
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    FT_Pos pen_x = 0, pen_y = FT_Pos(baseline) * 64;
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({info[i].codepoint, pen_x + pos[i].x_offset, pen_y - pos[i].y_offset});
        left = std::min({left, pen_x, pen_x + pos[i].x_offset});
        pen_x += pos[i].x_advance;
        pen_y -= pos[i].y_advance;
        right = std::max(right, pen_x);
    }
    hb_buffer_destroy(buffer);
}

// Refuses, before a glyph is drawn, text whose image would be larger than a
// watermark can sensibly be: one long line of some thousand characters
// would take minutes and gigabytes and is shrunk to the picture's width
// afterwards anyway. The ink may overhang the pens by about an em.
void check_size(int64_t width, int64_t height) {
    constexpr int64_t MAX_SIDE = 65'536, MAX_PIXELS = 64'000'000;
    if (width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS) return;
    throw std::invalid_argument("テキストが大きすぎます: 描くと約 " + std::to_string(width) + " x " +
                                std::to_string(height) + " ピクセルになり、上限 (一辺 " + std::to_string(MAX_SIDE) +
                                "、計 " + std::to_string(MAX_PIXELS / 1'000'000) +
                                " メガピクセル) を超えます。行を短くするか行数を減らしてください");
}

// The ink of all lines; the origin (0, 0) is the left end of the first line's ascender.
std::vector<Ink> lay_out(const Font& font, std::string_view text, int spacing) {
    FT_Face face = font.face();
    hb_font_t* shaper = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(shaper, LOAD_FLAGS);
    const int ascender = pixels(face->size->metrics.ascender);
    const int advance = pixels(face->size->metrics.height) + spacing;
    const int em = pixels(face->size->metrics.y_ppem * 64);

    std::vector<Placed> glyphs;
    FT_Pos left = 0, right = 0;
    const auto lines = split_lines(text);
    for (size_t i = 0; i < lines.size(); ++i)
        shape_line(shaper, lines[i], ascender + int(i) * advance, glyphs, left, right);
    hb_font_destroy(shaper);
    check_size(int64_t((right - left + 32) >> 6) + 2 * int64_t(em), int64_t(lines.size()) * advance + em);

    std::vector<Ink> inks;
    for (const Placed& g : glyphs) {
        Ink ink = rasterize(face, g.glyph, g.x, g.y);
        if (ink.w > 0) inks.push_back(std::move(ink));
    }
    return inks;
}

Rgb color_or_black(const std::string& color) {
    try {
        return hex_to_rgb(color);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

}  // namespace

Image render_text_watermark(const std::string& text, const std::string& font_path, const std::string& color,
                            int base_size) {
    if (text.empty()) return Image(1, 1, rgba(0, 0, 0, 0));
    const int spacing = std::max(2, base_size / 10);
    const int pad = std::max(2, base_size / 8);
    const std::vector<Ink> inks = lay_out(load_font(font_path, base_size), text, spacing);

    Box box;
    for (const Ink& ink : inks) box.add(ink);
    if (box.empty()) box = {0, 0, 0, 0};
    const int w = std::max(1, box.right - box.left), h = std::max(1, box.bottom - box.top);
    Image image(w + 2 * pad, h + 2 * pad, rgba(0, 0, 0, 0));

    // Overlapping glyphs keep the stronger coverage, as one stencil of the whole text would.
    const Rgb c = color_or_black(color);
    for (const Ink& ink : inks) {
        for (int r = 0; r < ink.h; ++r) {
            const uint8_t* a = ink.alpha.data() + size_t(r) * size_t(ink.w);
            uint8_t* p = image.at(ink.x - box.left + pad, ink.y - box.top + pad + r);
            for (int x = 0; x < ink.w; ++x, p += 4)
                if (a[x] > p[3]) p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a[x];
        }
    }
    return image;
}

}  // namespace orvane
