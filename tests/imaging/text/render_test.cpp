/*
 * Checks the text renderer through the images it returns: size, position of the ink, colour and
 * alpha. Most tests render with the Karla file from the source tree, whose metrics are known, or
 * with an empty font path, which selects the fallback fonts. Exact pixel comparison serves
 * wherever two calls must agree, as for line break styles, unusable fonts and parallel threads.
 */
#include "imaging/text/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "imaging/color.h"
#include "imaging/text/embedded_font.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The font built into the program, taken from the source tree as a user font
// so that sizes can be checked against its known metrics on any machine.
// From the source tree, not __FILE__: a compiler cache may make that relative.
const std::string KARLA = (fs::path(ORVANE_SOURCE_DIR) / "resources/fonts/Karla-Regular.otf").string();

// Starts as an impossible box, so the first inked pixel replaces all four values; right stays -1
// if there is no ink.
struct Bounds {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
};

// Any alpha above 0 counts as ink, so the faintest edge pixel widens the box. Ink in columns 3 to
// 7 gives left 3 and right 7.
Bounds ink_bounds(const Image& im) {
    Bounds b;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.at(x, y)[3]) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The sizes are compared first, so memcmp runs only on buffers of equal length.
bool same(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), a.byte_size()) == 0;
}

TEST(TextRender, EmptyTextIsOneTransparentPixel) {
    Image im = render_text_watermark("", KARLA, "#ff0000", 200);
    // The size checks are ASSERTs because the pixel is read afterwards.
    ASSERT_EQ(im.width(), 1);
    ASSERT_EQ(im.height(), 1);
    EXPECT_EQ(im.at(0, 0)[3], 0);
}

TEST(TextRender, InklessTextIsPaddingAroundOneTransparentPixel) {
    for (const char* text : {" ", "\n"}) {
        Image im = render_text_watermark(text, KARLA, "#ff0000", 200);
        // 25 pixels of padding, one transparent pixel and 25 more make 51.
        EXPECT_EQ(im.width(), 51);
        EXPECT_EQ(im.height(), 51);
        EXPECT_EQ(ink_bounds(im).right, -1);
    }
}

TEST(TextRender, EmbeddedFontIsTheCommittedFile) {
    std::ifstream in(KARLA, std::ios::binary);
    // Binary mode keeps the bytes as they are on every platform, and the empty braces stand for
    // the end of the stream.
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    const auto embedded = embedded_font();
    // With both ends given, std::equal also compares the lengths, so a truncated copy does not
    // pass.
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), file.begin(), file.end()));
}

TEST(TextRender, SizeBelowOneIsAnError) {
    EXPECT_THROW(render_text_watermark("A", "", "#000000", 0), std::invalid_argument);
}

// Text that would make an image of gigabytes is refused at once, saying why,
// before a glyph is drawn; a long but sane line still renders.
TEST(TextRender, OversizedTextIsRefusedBeforeDrawing) {
    std::string many_lines;
    // Each line advances 254 pixels at size 200, as a later test shows, so 400 lines would be
    // about 100,000 pixels high. The other text is too wide instead, so both directions are tried.
    for (int i = 0; i < 400; ++i) many_lines += "あ\n";
    for (const std::string& text : {std::string(10'000, 'W'), many_lines}) {
        try {
            render_text_watermark(text, KARLA, "#000000", 200);
            // Unlike FAIL, this lets the loop go on to the second text.
            ADD_FAILURE() << text.size() << " bytes were drawn";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("テキストが大きすぎます"), std::string::npos) << e.what();
        }
    }
    // A hundred letters come out wider than 10,000 pixels, so the refused line of 10,000 would be
    // more than a million wide.
    EXPECT_GT(render_text_watermark(std::string(100, 'W'), KARLA, "#000000", 200).width(), 100 * 100);
}

TEST(TextRender, InkBoxIsPaddedExactlyOnEverySide) {
    struct Case {
        std::string text, font;
        int size, pad;
    };
    // The padding is an eighth of the size at 200, 24 and 16, while size 10 gets 2 rather than
    // 1.25. The leading space and the descenders in one text check that the padding is measured
    // from the ink, not from the line box.
    const Case cases[] = {
        {"Orvane", "", 200, 25},      {"Orvane\nOrvane", KARLA, 200, 25}, {" jy,", KARLA, 200, 25},
        {"透かし\nAV", "", 200, 25},  {"Orvane", KARLA, 24, 3},           {"Orvane", KARLA, 16, 2},
        {"Orvane", KARLA, 10, 2},     {"i", "", 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.size));
        Image im = render_text_watermark(c.text, c.font, "#000000", c.size);
        Bounds b = ink_bounds(im);
        EXPECT_EQ(b.left, c.pad);
        EXPECT_EQ(b.top, c.pad);
        // The bounds are inclusive, hence the extra 1: in an image 51 wide with its last ink in
        // column 25, 51 - 1 - 25 leaves 25.
        EXPECT_EQ(im.width() - 1 - b.right, c.pad);
        EXPECT_EQ(im.height() - 1 - b.bottom, c.pad);
    }
}

TEST(TextRender, EachLineAdvancesByLineHeightPlusSpacing) {
    struct Case {
        int size, line_height, spacing;  // Karla's FreeType line height at that em size
    };
    // At size 200 the advance is 234 + 20 = 254 pixels. The spacing is a tenth of the size there,
    // but 2 at all three smaller sizes.
    const Case cases[] = {{200, 234, 20}, {25, 29, 2}, {16, 19, 2}, {10, 12, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Image one = render_text_watermark("Hx", KARLA, "#000000", c.size);
        Image two = render_text_watermark("Hx\nHx", KARLA, "#000000", c.size);
        // The same text on each line makes ink and padding cancel out in the differences, leaving
        // only the advance. The empty middle line has to count as a full one.
        Image gap = render_text_watermark("Hx\n\nHx", KARLA, "#000000", c.size);
        EXPECT_EQ(two.width(), one.width());
        EXPECT_EQ(two.height() - one.height(), c.line_height + c.spacing);
        EXPECT_EQ(gap.height() - two.height(), c.line_height + c.spacing);
    }
}

TEST(TextRender, EveryLineBreakStyleSplitsLines) {
    Image lf = render_text_watermark("A\nB", KARLA);
    // CR LF has to count as one break; taken as two, it would add an empty line and the images
    // would differ.
    for (const char* text : {"A\r\nB", "A\rB"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(same(render_text_watermark(text, KARLA), lf));
    }
    // Guards against all three styles being ignored alike, which would also make the images equal.
    EXPECT_GT(lf.height(), render_text_watermark("AB", KARLA).height());
}

TEST(TextRender, UnusableFontPathsFallBackSilently) {
    const fs::path dir = fs::temp_directory_path() / "orvane_text_render_test";
    // Clears whatever an earlier run left behind, so that missing.ttf is really missing.
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.ttf");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is used as a font.
    std::ofstream(dir / "notes.ttf") << "not a font at all";
    std::ofstream(dir / "empty.ttf").flush();

    Image fallback = render_text_watermark("Orvane 透かし", "");
    for (const fs::path& p : {dir / "missing.ttf", dir / "folder.ttf", dir / "notes.ttf", dir / "empty.ttf"}) {
        SCOPED_TRACE(p.string());
        EXPECT_TRUE(same(render_text_watermark("Orvane 透かし", p.string()), fallback));
    }
    // Shows that a usable path does change the result; otherwise the comparisons above would pass
    // even if paths were ignored.
    EXPECT_FALSE(same(render_text_watermark("Orvane 透かし", KARLA), fallback));
    fs::remove_all(dir);
}

TEST(TextRender, InkTakesTheColourAndCoverageIsAlpha) {
    struct Case {
        std::string color;
        Rgb expected;
    };
    // A doubled hash and mixed case are still read as a colour, while an empty or unreadable one
    // gives black.
    const Case cases[] = {
        {"#ff8000", {255, 128, 0}}, {"##1A2b3C", {0x1a, 0x2b, 0x3c}}, {"#000000", {0, 0, 0}},
        {"", {0, 0, 0}},            {"no colour", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        Image im = render_text_watermark("Orvane", "", c.color, 60);
        int partial = 0, full = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const uint8_t* p = im.at(x, y);
                if (!p[3]) continue;
                // Edge pixels must carry the full colour too, not one scaled by their alpha. The
                // parentheses around Rgb keep the macro from splitting its arguments at the
                // commas.
                ASSERT_EQ((Rgb{p[0], p[1], p[2]}), c.expected) << "at " << x << "," << y;
                (p[3] == 255 ? full : partial)++;
            }
        EXPECT_GT(full, 0);
        EXPECT_GT(partial, 0);  // anti-aliased edges
    }
    // Pins the default arguments: no font path, black, size 200.
    EXPECT_TRUE(same(render_text_watermark("Orvane"), render_text_watermark("Orvane", "", "#000000", 200)));
}

TEST(TextRender, JapaneseUsesRealGlyphs) {
    Image a = render_text_watermark("あ");
    Image i = render_text_watermark("い");
    // Both need ink first, since a blank image would also differ from a drawn one.
    EXPECT_GE(ink_bounds(a).right, 0);
    EXPECT_GE(ink_bounds(i).right, 0);
    EXPECT_FALSE(same(a, i));  // a missing glyph would draw the same box for both
}

TEST(TextRender, ConcurrentRenderingGivesIdenticalImages) {
    const std::string text = "Orvane\n透かし AV";
    Image reference = render_text_watermark(text);
    Image reference_karla = render_text_watermark(text, KARLA);
    // Each thread writes only its own element, so no lock is needed, and the results are read
    // after both joins.
    bool ok[2] = {true, true};
    // Everything is captured by reference, so the threads have to be joined before these locals go
    // away. Each round renders with both fonts, which makes 32 images in all, compared with
    // references drawn beforehand on one thread.
    auto work = [&](int t) {
        for (int n = 0; n < 8; ++n)
            ok[t] = ok[t] && same(render_text_watermark(text), reference) &&
                    same(render_text_watermark(text, KARLA), reference_karla);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
}

}  // namespace
}  // namespace orvane
