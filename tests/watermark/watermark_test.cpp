/*
 * Checks how a watermark is styled, scaled, placed and laid on a picture, mostly by comparing
 * finished pixels. The Watermark fixture supplies a solid mark file and a complete set of
 * settings, which tests change key by key before handing them to apply_watermark. The
 * WatermarkStyle tests run the styling steps on small built images, then hold the job against
 * references assembled from prepare_watermark, the placement functions and composite_over. Sizes
 * follow one chain: the mark is scaled to a percentage of the picture's width, the outline is a
 * percentage of the scaled mark's width, and a turn changes the box that is placed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/crop.h"
#include "watermark/apply.h"
#include "watermark/geometry.h"
#include "watermark/source.h"
#include "watermark/style.h"
#include "watermark/tile_grid.h"
#include "support/image_fixtures.h"
#include "imaging/decode.h"
#include "platform/base/paths.h"

#include <vips/vips8>

namespace orvane {
using orvane::testing::layout;

namespace {

// The styling steps as the job runs them: the style read from a record.
Image outlined(const Image& wm, const Config& cfg) { return apply_color_and_outline(wm, read_style(cfg)); }
// Flips and turns run apart from colour and outline, so a failing test points at one step.
Image transformed(const Image& wm, const Config& cfg) { return apply_transform(wm, read_style(cfg)); }

using testing::Box;
using testing::changed_box;
using testing::pixel;

// Fully opaque, so at opacity 100 a pixel under the mark comes out as exactly this value and can
// be compared without blending.
constexpr uint32_t BLUE = rgba(0, 0, 255, 255);

// A solid 500 x 250 watermark file and the settings that use it.
class Watermark : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the mark is written afresh and no test
    // sees files left by another.
    void SetUp() override { testing::write_png(Image(500, 250, BLUE), dir.path() / "wm.png"); }

    // Holds every key that MissingKeysAreNamed expects to be required. At 20 % on a 1000 pixel
    // wide picture the 500 x 250 mark becomes 200 x 100, the size most expectations here start
    // from.
    Config settings(const std::string& position = "右下") const {
        return Config{{"wm_type", "image"}, {"watermark_path", (dir.path() / "wm.png").string()},
                      {"position", position}, {"size_percent", 20.0}, {"opacity", 100}};
    }

    TempDir dir;
};

// Boxes are x, y, width, height of the pixels that changed, so a mark cut by the picture's edge
// shows only its visible part.
TEST_F(Watermark, LandsWhereThePositionSays) {
    struct Case {
        const char* name;
        int W, H;
        Config extra;
        Box expected;
    };
    // Corner positions keep 20 pixels from the edges: 1000 - 200 - 20 = 780 and 800 - 100 - 20 =
    // 680. Halves truncate: 50 % of 101 is 50, centred at (101 - 50) / 2 = 25. An unknown position
    // acts like the custom one, whose missing ratios count as 0.5. A start left of the picture is
    // moved to 0, as with the 1000 wide mark at 1000 - 1000 - 20 = -20. An outline of 3 % adds 6
    // pixels a side, hence 212 and 768; width 0 still adds one, text that is no number gives 3 %,
    // and "yes" does not switch it on.
    const Case cases[] = {
        {"右下", 1000, 800, {}, {780, 680, 200, 100}},
        {"左下", 1000, 800, {}, {20, 680, 200, 100}},
        {"右上", 1000, 800, {}, {780, 20, 200, 100}},
        {"左上", 1000, 800, {}, {20, 20, 200, 100}},
        {"中央", 1000, 800, {}, {400, 350, 200, 100}},
        {"中央", 101, 60, {{"size_percent", 50}}, {25, 17, 50, 25}},
        {"カスタム", 1000, 800, {{"x_ratio", 0.25}, {"y_ratio", 0.75}}, {250, 600, 200, 100}},
        {"カスタム", 1000, 800, {}, {500, 400, 200, 100}},
        {"どこか", 1000, 800, {{"x_ratio", 0.9}}, {900, 400, 100, 100}},
        {"カスタム", 1000, 800, {{"x_ratio", 1.0}}, {}},
        {"カスタム", 1000, 800, {{"x_ratio", -2}, {"y_ratio", 0}}, {0, 0, 200, 100}},
        {"右下", 1000, 800, {{"size_percent", 150}}, {0, 280, 1000, 500}},  // held to 100 %
        {"右下", 1000, 800, {{"wm_rotation_deg", 90}}, {880, 580, 100, 200}},
        {"右下", 1000, 800, {{"outline_enabled", true}, {"outline_width_pct", 3}}, {768, 668, 212, 112}},
        {"右下", 1000, 800, {{"outline_enabled", true}, {"outline_width_pct", 0}}, {778, 678, 202, 102}},
        {"右下", 1000, 800, {{"outline_enabled", true}, {"outline_width_pct", "x"}}, {768, 668, 212, 112}},
        {"右下", 1000, 800, {{"outline_enabled", "yes"}}, {780, 680, 200, 100}},
    };
    for (const Case& c : cases) {
        Config cfg = settings(c.name);
        // Case keys are laid over the defaults, so a case lists only what differs from settings().
        for (auto& [key, value] : c.extra.items()) cfg[key] = value;
        const Image base(c.W, c.H, rgba(128, 128, 128));
        // The job takes its base by value and draws on it, so it gets a clone and the untouched
        // original stays for changed_box.
        const Image out = apply_watermark(base.clone(), cfg);
        ASSERT_EQ(out.width(), c.W);
        ASSERT_EQ(out.height(), c.H);
        EXPECT_EQ(changed_box(base, out), c.expected) << c.name << " " << c.extra.dump();
    }
}

// Alpha is cut, not rounded: 255 * 70 / 100 = 178.5 gives 178, and 50.5 % gives 128.775, so 128.
TEST_F(Watermark, OpacityTruncatesAlpha) {
    for (const auto& [opacity, alpha] : {std::pair{70.0, 178}, {100, 255}, {0, 0}, {50.5, 128}}) {
        Config cfg = settings();
        cfg["opacity"] = opacity;
        const Image out = apply_watermark(Image(1000, 800, 0), cfg);
        // The mark covers x 780 to 979 and y 680 to 779, so the first point lies inside it and the
        // second on empty picture. The base is fully transparent, which leaves the mark's own
        // alpha readable in the result.
        EXPECT_EQ(out.at(850, 700)[3], alpha) << opacity;
        EXPECT_EQ(out.at(100, 100)[3], 0);
    }
}

TEST_F(Watermark, OutlineHasSquareCornersAndFallsBackToWhite) {
    for (const auto& [colour, expected] : {std::pair{"#00ff00", rgba(0, 255, 0)}, {"nonsense", rgba(255, 255, 255)}}) {
        Config cfg = settings();
        cfg["outline_enabled"] = true;
        cfg["outline_color"] = colour;
        const Image out = apply_watermark(Image(1000, 800, 0), cfg);
        // The 6 pixel outline makes the box 212 x 112 from (768, 668), so these are its first and
        // last pixels. A rounded outline would leave them transparent.
        EXPECT_EQ(pixel(out, 768, 668), expected) << colour;
        EXPECT_EQ(pixel(out, 979, 779), expected) << colour;
        EXPECT_EQ(pixel(out, 800, 700), BLUE);
    }
}

TEST_F(Watermark, FromAFileMatchesFromTheUprightImage) {
    // Stored 40 x 100 and turned a quarter by its EXIF tag: the watermark must
    // be sized for the upright width of 100, not the stored 40.
    vips::VImage stored = vips::VImage::black(40, 100, vips::VImage::option()->set("bands", 3)) + 200;
    // The addition yields floating point pixels, so they are cast back to bytes for the JPEG. The
    // copy gives an image of its own, since libvips metadata should not be set on one that may be
    // shared.
    stored = stored.cast(VIPS_FORMAT_UCHAR).copy();
    stored.set(VIPS_META_ORIENTATION, 6);
    const std::filesystem::path file = dir.path() / "turned.jpg";
    stored.jpegsave(platform::utf8_of(file).c_str());

    // Sized for the upright width the mark is 20 x 10; sized for the stored width it would be 8 x
    // 4, and the comparison below would fail.
    const Image from_file = apply_watermark(file, settings());
    EXPECT_EQ(from_file.width(), 100);
    EXPECT_TRUE(testing::same_pixels(from_file, apply_watermark(load_image(file), settings())));
}

TEST_F(Watermark, AnUnreadableBaseIsReportedBeforeTheWatermark) {
    Config cfg = settings();
    // Both inputs are now unusable, so the message shows which is looked at first.
    cfg.erase("watermark_path");
    try {
        apply_watermark(dir.path() / "missing.png", cfg);
        ADD_FAILURE() << "expected a failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos) << e.what();
    }
}

// A JPEG photograph, tall enough to decode in several strips.
std::filesystem::path write_photo(const std::filesystem::path& dir, int w = 600, int h = 2000) {
    // xyz gives each pixel its own coordinates as two bands. Mixing them makes colours change
    // along both axes, so a row saved in the wrong place or too early differs from the right one.
    const vips::VImage xy = vips::VImage::xyz(w, h);
    const vips::VImage rgb = (xy[0] * 0.3 + xy[1] * 0.1).bandjoin(xy[1] * 0.12).bandjoin(xy[0] * 0.4 + 40);
    const std::filesystem::path file = dir / "photo.jpg";
    rgb.cast(VIPS_FORMAT_UCHAR).jpegsave(platform::utf8_of(file).c_str());
    return file;
}

// Rows told finished while the photograph decodes are saved at once: they
// must already hold the watermark, and never change after.
TEST_F(Watermark, RowsToldFinishedAreFinal) {
    const std::filesystem::path photo = write_photo(dir.path());
    for (const char* position : {"右下", "左上", "タイル"}) {
        std::vector<std::vector<uint8_t>> told;
        int rows_before = 0;
        Image out;
        // The second argument is the number of finished rows counted from the top, not the size of
        // the step. Each call therefore hands over the rows from rows_before up to rows, and must
        // add at least one.
        apply_watermark(photo, settings(position), out, [&](const Image& img, int rows) {
            EXPECT_EQ(&img, &out) << "rows are made where the caller holds them";
            EXPECT_GT(rows, rows_before);
            // The bytes are copied during the call. Comparing out afterwards would miss a row that
            // was told finished and only then received its watermark.
            told.emplace_back(img.row(rows_before), img.row(rows_before) + img.stride() * size_t(rows - rows_before));
            rows_before = rows;
        });
        // The last call must reach the full height, or the bottom rows would never be saved.
        EXPECT_EQ(rows_before, out.height()) << position;
        const Image whole = apply_watermark(load_image(photo), settings(position));
        ASSERT_TRUE(testing::same_pixels(out, whole)) << position;
        size_t at = 0;
        for (const auto& rows : told) {
            // The copies follow each other without gaps, so their running byte count is also the
            // offset into the whole picture.
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), whole.data() + at)) << position << " at byte " << at;
            at += rows.size();
        }
    }
}

// A photograph that breaks halfway is what the user hears of, before a
// watermark that is missing or a save that failed; the watermark comes
// before the save.
TEST_F(Watermark, FailuresWhileDecodingComeInTheOrderOfTheSteps) {
    const std::filesystem::path photo = write_photo(dir.path());
    std::string bytes = read_bytes(photo);
    // The first half keeps the start of the file, so the picture can be opened and the damage
    // shows up later.
    bytes.resize(bytes.size() / 2);
    const std::filesystem::path broken = dir.path() / "broken.jpg";
    write_bytes(broken, bytes);
    Config no_watermark = settings();
    no_watermark["watermark_path"] = (dir.path() / "gone.png").string();
    // Used in every case, so an earlier failure has to win over it. In the last case it is the
    // only one left, and its exception must pass out through apply_watermark.
    const RowsDone failing_save = [](const Image&, int) { throw std::runtime_error("disk full"); };
    struct Case {
        std::filesystem::path base;
        Config cfg;
        // Text the message must contain. The cases drop one fault at a time: photograph, mark and
        // save, then mark and save, then the save alone.
        const char* named;
    } cases[] = {{broken, no_watermark, "broken.jpg"}, {photo, no_watermark, "gone.png"}, {photo, settings(), "disk full"}};
    for (const Case& c : cases) {
        try {
            Image out;
            apply_watermark(c.base, c.cfg, out, failing_save);
            ADD_FAILURE() << "expected a failure naming " << c.named;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// The settings hold no path, size, opacity or position, so asking for any of those required keys
// would fail. The base's low alpha of 4 must also come through unchanged, from memory and from a
// file.
TEST_F(Watermark, KindNoneReturnsTheBaseReadingNothingElse) {
    const Image base = Image(64, 48, rgba(1, 2, 3, 4));
    EXPECT_TRUE(testing::same_pixels(apply_watermark(base.clone(), Config{{"wm_type", "none"}}), base));
    testing::write_png(base, dir.path() / "base.png");
    EXPECT_TRUE(testing::same_pixels(apply_watermark(dir.path() / "base.png", Config{{"wm_type", "none"}}), base));
}

TEST_F(Watermark, MissingKeysAreNamed) {
    for (const char* key : {"watermark_path", "size_percent", "opacity", "position"}) {
        Config cfg = settings();
        cfg.erase(key);
        try {
            apply_watermark(Image(1000, 800, 0), cfg);
            // FAIL records the failure and returns from the test, so the remaining keys are not
            // tried. It does not throw, and the handler below cannot swallow it.
            FAIL() << "no failure without " << key;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
    Config cfg = settings();
    // A number written as text is refused here, unlike the outline width, which accepts it.
    cfg["size_percent"] = "20";
    EXPECT_THROW(
        try { apply_watermark(Image(1000, 800, 0), cfg); } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("size_percent"), std::string::npos) << e.what();
            // Thrown on so that EXPECT_THROW can check the type after the text has been checked.
            throw;
        },
        std::runtime_error);
}

TEST_F(Watermark, ScalingToNothingNamesTheSizes) {
    struct Case {
        int W;
        double percent;
        const char* sizes;
    };
    // Each side truncates: 1 % of 99 is 0.99, so 0 x 0. 1 % of 150 is 1.5, so width 1, and its
    // height of 1 * 250 / 500 = 0.5 becomes 0.
    for (const Case c : {Case{99, 1, "0 x 0"}, {150, 1, "1 x 0"}}) {
        Config cfg = settings();
        cfg["size_percent"] = c.percent;
        try {
            apply_watermark(Image(c.W, 50, 0), cfg);
            FAIL() << c.W;
        } catch (const std::invalid_argument& e) {
            // The message must give both the mark's own size and the size it shrank to. Another
            // exception type is not caught here and fails the test.
            const std::string text = e.what();
            EXPECT_NE(text.find("500 x 250"), std::string::npos) << text;
            EXPECT_NE(text.find(c.sizes), std::string::npos) << text;
        }
    }
}

TEST_F(Watermark, SourceKinds) {
    EXPECT_FALSE(get_watermark_source(Config{{"wm_type", "none"}}).has_value());
    // Without wm_type the settings count as an image watermark.
    const auto image = get_watermark_source(Config{{"watermark_path", (dir.path() / "wm.png").string()}});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 500);
    EXPECT_THROW(get_watermark_source(Config{{"wm_type", "image"}, {"watermark_path", (dir.path() / "no.png").string()}}),
                 std::runtime_error);
}

// A 4 x 2 logo of four colours, half of it partly transparent.
Image logo() {
    Image img(4, 2);
    const uint32_t px[] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(9, 9, 9, 0),
                           rgba(200, 100, 50, 128), rgba(1, 2, 3, 7), rgba(255, 255, 255, 200), rgba(0, 0, 0)};
    // Copies the packed colours byte for byte, so the array order is the pixel order: four in the
    // top row, four in the bottom one.
    for (int i = 0; i < 8; ++i) std::copy_n(reinterpret_cast<const uint8_t*>(&px[i]), 4, img.data() + i * 4);
    return img;
}

TEST(WatermarkStyle, TintKeepsAlphaAndIgnoresTextThatIsNoColour) {
    const Image src = logo();
    const Image upper = outlined(src, Config{{"wm_color", "#FF0000"}});
    const Image lower = outlined(src, Config{{"wm_color", "#ff0000"}});
    EXPECT_TRUE(testing::same_pixels(upper, lower));
    // Index i runs row by row over the 4 x 2 picture: i = 5 is column 1, row 1. The colour is
    // replaced everywhere, even under alpha 0, while each alpha stays as it was.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(upper, i % 4, i / 4), rgba(255, 0, 0, src.data()[i * 4 + 3]));
    for (const char* none : {"red", ""})
        EXPECT_TRUE(testing::same_pixels(outlined(src, Config{{"wm_color", none}}), src));
    EXPECT_TRUE(testing::same_pixels(outlined(src, Config{{"wm_color", nullptr}}), src));
}

TEST(WatermarkStyle, OutlineLiesUnderTheWatermark) {
    Image src(20, 20, 0);
    // Only this pixel is visible. The canvas grows by one pixel on each side, so it ends up at
    // (11, 11) in the result.
    std::copy_n("\xc8\x64\x32\x80", 4, src.at(10, 10));  // (200, 100, 50, 128)
    const Image out = outlined(
        src, Config{{"outline_enabled", true}, {"outline_width_pct", 5}, {"outline_color", "#000000"}});
    ASSERT_EQ(out.width(), 22);  // max(1, truncate(20 * 5 / 100)) = 1
    // Source-over of (200, 100, 50) at 128/255 onto black at 128/255:
    // alpha 0.502 + 0.502 * 0.498 = 0.752 (192), colour 200 * 0.502 / 0.752 = 134 and so on.
    EXPECT_EQ(pixel(out, 11, 11), rgba(134, 67, 33, 192));
    // The outline is the 3 x 3 square around (11, 11) and takes the alpha of the pixel it grew
    // from, 128 rather than 255. The two points after this lie just outside it.
    for (auto [x, y] : {std::pair{10, 10}, {12, 12}, {10, 12}}) EXPECT_EQ(pixel(out, x, y), rgba(0, 0, 0, 128));
    EXPECT_EQ(pixel(out, 9, 9), 0u);
    EXPECT_EQ(pixel(out, 13, 11), 0u);
}

TEST(WatermarkStyle, WhiteOutlineLeavesNoGreyRingAroundASoftWhiteLogo) {
    Image logo(40, 1, 0);
    // Alpha climbs from 0 to 234 in steps of 6, so white is blended with white at many different
    // strengths.
    for (int x = 0; x < 40; ++x) std::copy_n("\xff\xff\xff", 3, logo.at(x, 0)), logo.at(x, 0)[3] = uint8_t(x * 6);
    const Image out = outlined(
        logo, Config{{"outline_enabled", true}, {"outline_width_pct", 5}, {"outline_color", "#ffffff"}});
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.at(x, y)[3]) {
                // The mask drops alpha and keeps the three colour bytes. Pixels with alpha 0 are
                // skipped, as their colour cannot be seen.
                EXPECT_EQ(pixel(out, x, y) & 0xffffff, 0xffffffu) << x << "," << y;
            }
}

TEST(WatermarkStyle, OutlineWidthFollowsThePercentage) {
    struct Case {
        Config value;
        int grown;
    };
    // The total growth is twice max(1, truncate(200 * percent / 100)): 3.9 gives 7.8, so 7 a side
    // and 14 in all. Numbers in text are read, with spaces and a sign; other text and null count
    // as 3 %.
    for (const Case& c : {Case{3, 12}, {3.9, 14}, {0, 2}, {-5, 2}, {"2.5", 10}, {" +4 ", 16}, {"abc", 12}, {nullptr, 12}}) {
        Config cfg{{"outline_enabled", true}};
        cfg["outline_width_pct"] = c.value;
        const Image out = outlined(Image(200, 40, BLUE), cfg);
        EXPECT_EQ(out.width(), 200 + c.grown) << c.value.dump();
        // The height grows by the same amount, because the outline is measured from the width
        // alone.
        EXPECT_EQ(out.height(), 40 + c.grown) << c.value.dump();
    }
    EXPECT_EQ(outlined(Image(200, 40, BLUE), Config{{"outline_enabled", true}}).width(), 212);
}

TEST(WatermarkStyle, LargeOutlinesDilateLikeOneWindow) {
    // An outline of 25 pixels: a single dot grows into a 51-pixel square.
    Image src(100, 4, 0);
    std::copy_n("\x10\x20\x30\xff", 4, src.at(0, 0));
    const Image out = outlined(
        src, Config{{"outline_enabled", true}, {"outline_width_pct", 25}, {"outline_color", "#ffffff"}});
    ASSERT_EQ(out.width(), 150);
    // The dot moves from (0, 0) to (25, 25) on the larger canvas and spreads 25 pixels each way,
    // covering 0 to 50.
    EXPECT_EQ(testing::visible_box(out), (Box{0, 0, 51, 51}));
}

TEST(WatermarkStyle, FlipsAndQuarterTurnsPermutePixels) {
    Image src(3, 2);  // a b c / d e f
    // The letter is stored in the red byte, with alpha full, so that layout can spell out where
    // each pixel went.
    for (int i = 0; i < 6; ++i) src.data()[i * 4] = uint8_t('a' + i), src.data()[i * 4 + 3] = 255;
    struct Case {
        Config cfg;
        const char* expected;
    };
    // Positive angles turn clockwise, wrap at 360 and lose their fraction. Flips come before the
    // turn: "abc/def" flipped sideways is "cba/fed", and turned by 90 that is "fc/eb/da"; the
    // other order would give "ad/be/cf". Flip values that are not true booleans, such as 1 or
    // "true", are ignored.
    const Case cases[] = {
        {Config::object(), "abc/def"},
        {{{"wm_rotation_deg", 90}}, "da/eb/fc"},
        {{{"wm_rotation_deg", 180}}, "fed/cba"},
        {{{"wm_rotation_deg", 270}}, "cf/be/ad"},
        {{{"wm_rotation_deg", -90}}, "cf/be/ad"},
        {{{"wm_rotation_deg", 450}}, "da/eb/fc"},
        {{{"wm_rotation_deg", 90.9}}, "da/eb/fc"},
        {{{"wm_rotation_deg", 360}}, "abc/def"},
        {{{"wm_flip_h", true}}, "cba/fed"},
        {{{"wm_flip_v", true}}, "def/abc"},
        {{{"wm_flip_h", true}, {"wm_flip_v", true}}, "fed/cba"},
        {{{"wm_flip_h", true}, {"wm_rotation_deg", 90}}, "fc/eb/da"},
        {{{"wm_flip_v", true}, {"wm_rotation_deg", 270}}, "fc/eb/da"},
        {{{"wm_flip_h", 1}, {"wm_flip_v", "true"}}, "abc/def"},
    };
    for (const Case& c : cases) EXPECT_EQ(layout(transformed(src, c.cfg)), c.expected) << c.cfg.dump();
}

TEST(WatermarkStyle, FreeAnglesGrowTheCanvas) {
    const Image src(200, 100, BLUE);
    const Image turned = transformed(src, Config{{"wm_rotation_deg", 45}});
    // The turned rectangle spans (200 + 100) * 0.7071 = 212.1 pixels each way, so the canvas has
    // to be a little larger than that. Its corners stay transparent and the middle keeps the pure
    // colour.
    EXPECT_EQ(turned.width(), 214);
    EXPECT_EQ(turned.height(), 214);
    EXPECT_EQ(turned.at(0, 0)[3], 0);
    EXPECT_EQ(pixel(turned, 107, 107), BLUE);
    const Image flipped = transformed(src, Config{{"wm_rotation_deg", 45}, {"wm_flip_h", true}});
    EXPECT_EQ(flipped.width(), 214);
}

// A logo-like source: colours that vary, soft and transparent parts.
Image soft_logo(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            // Squared distance from the centre. For 90 x 60 alpha is full below 675, uneven up to
            // 1080 and zero beyond, so hard edges, soft parts and empty corners all occur.
            const int ring = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2);
            p[0] = uint8_t(x * 5), p[1] = uint8_t(y * 7), p[2] = uint8_t(x ^ y);
            p[3] = ring < w * h / 8 ? 255 : ring < w * h / 5 ? uint8_t(ring % 200) : 0;
        }
    return img;
}

// Any window of the prepared watermark, made alone, holds exactly the pixels
// of that window of the whole: through the resize, the outline, the flips
// and every kind of turn.
TEST(WatermarkStyle, AWindowMadeAloneEqualsThatWindowOfTheWhole) {
    const Image source = soft_logo(90, 60);
    auto style = [](double outline, int degrees, bool flip_h = false, bool flip_v = false) {
        WatermarkStyle s;
        // An outline of 0 switches the step off altogether; passed on as enabled it would still
        // draw one pixel.
        s.outline_enabled = outline > 0;
        s.outline_width_pct = outline;
        s.outline_color = "#20c040";
        s.rotation_deg = degrees;
        s.flip_h = flip_h, s.flip_v = flip_v;
        return s;
    };
    WatermarkStyle tinted = style(45, 315, true, true);
    tinted.color = "#ff0000";
    const WatermarkStyle styles[] = {style(0, 0, false, true), style(10, 0), style(50, 90), style(30, 33),
                                     style(5, 200, true), tinted};
    for (const WatermarkStyle& s : styles) {
        const Image whole = prepare_watermark(source, 300, 100, s, 70);
        const int w = whole.width(), h = whole.height();
        // The windows are the whole, one at each of two opposite corners, one inside and a single
        // pixel. Rect includes its last column and row, while crop_image takes the end beyond
        // them, hence the + 1 below.
        for (const Rect window : {Rect{0, 0, w - 1, h - 1}, Rect{0, 0, 119, 79}, Rect{w - 100, h - 70, w - 1, h - 1},
                                  Rect{w / 3, h / 4, w / 3 + 50, h / 4 + 90}, Rect{w / 2, h / 2, w / 2, h / 2}}) {
            const Image part = prepare_watermark_part(source, 300, 100, s, 70, window);
            const Image expected = crop_image(whole, window.x0, window.y0, window.x1 + 1, window.y1 + 1);
            // These must stop the test on a mismatch, since the comparison after them reads as
            // many bytes from expected as part holds.
            ASSERT_EQ(part.width(), expected.width());
            ASSERT_EQ(part.height(), expected.height());
            EXPECT_TRUE(std::equal(part.data(), part.data() + part.byte_size(), expected.data()))
                << "outline " << s.outline_width_pct << " turn " << s.rotation_deg << " window " << window.x0 << ","
                << window.y0 << "-" << window.x1 << "," << window.y1;
        }
    }
}

// The job makes only what lands on the picture, and lands it where the whole
// watermark would have landed.
TEST(WatermarkStyle, TheJobLandsTheSamePixelsAsTheWholeWatermark) {
    TempDir dir;
    testing::write_png(soft_logo(90, 60), dir.path() / "logo.png");
    const Image base = soft_logo(160, 100);
    // At 100 % with a 50 % outline the mark is 160 + 2 * 80 = 320 pixels wide on a 160 pixel
    // picture, so much of it falls outside.
    const Config common{{"wm_type", "image"}, {"watermark_path", (dir.path() / "logo.png").string()},
                        {"size_percent", 100.0}, {"opacity", 80.0}, {"outline_enabled", true},
                        {"outline_width_pct", 50.0}, {"outline_color", "#102030"}};
    const Config placements[] = {{{"position", "右下"}, {"wm_rotation_deg", 20}},
                                 {{"position", "中央"}},
                                 {{"position", "左上"}, {"wm_flip_h", true}, {"wm_rotation_deg", 90}},
                                 {{"position", "カスタム"}, {"x_ratio", 0.5}, {"y_ratio", 0.25}, {"wm_rotation_deg", 181}}};
    for (const Config& placement : placements) {
        Config cfg = common;
        cfg.update(placement);
        const WatermarkStyle style = read_style(cfg);
        // The 160, 100 and 80 repeat the base width, size_percent and opacity of the settings
        // above; change them together.
        const Image whole = prepare_watermark(load_watermark_file(dir.path() / "logo.png"), 160, 100, style, 80);
        const Corner at = watermark_corner(read_placement(cfg, PlacementReader::Job), {160, 100},
                                           {whole.width(), whole.height()});
        Image expected = base.clone();
        // A single mark that would start left of or above the picture is moved to 0, not cut
        // there. Tiles differ: they keep their negative corners.
        composite_over(expected, whole, std::max(0, at.x), std::max(0, at.y));
        const Image got = apply_watermark(base.clone(), cfg);
        EXPECT_TRUE(std::equal(got.data(), got.data() + got.byte_size(), expected.data())) << placement.dump();
    }
}

// Tiled, the job lays the one prepared watermark at every tile of the grid,
// cut at the picture's edges, pixel for pixel as laying it tile by tile
// would; over soft and transparent parts of the picture too, and in the
// bands it runs in.
TEST(WatermarkStyle, TiledTheJobLaysThePreparedWatermarkAtEveryTile) {
    TempDir dir;
    testing::write_png(soft_logo(90, 60), dir.path() / "logo.png");
    const Config common{{"wm_type", "image"},   {"watermark_path", (dir.path() / "logo.png").string()},
                        {"position", "タイル"}, {"size_percent", 12.0},
                        {"opacity", 80.0},      {"x_ratio", 0.37},
                        {"y_ratio", 0.61}};
    const Config grids[] = {Config::object(),  // an older record: the default grid
                            {{"tile_gap_pct", 0}, {"tile_row_offset", false}},
                            {{"tile_gap_pct", 120.0}, {"wm_rotation_deg", 30}, {"outline_enabled", true}}};
    // One base has soft and transparent parts, the other is opaque throughout.
    for (const Image& base : {soft_logo(300, 200), Image(300, 200, rgba(40, 90, 200))}) {
        for (const Config& grid : grids) {
            Config cfg = common;
            cfg.update(grid);
            const Placement placement = read_placement(cfg, PlacementReader::Job);
            const Image whole = prepare_watermark(load_watermark_file(dir.path() / "logo.png"), 300, 12,
                                                  placement.style, 80);
            Image expected = base.clone();
            const std::vector<Corner> tiles = tile_corners(placement, {300, 200}, {whole.width(), whole.height()});
            // Guards against a grid so sparse that the comparison would prove little.
            ASSERT_GT(tiles.size(), 4u) << grid.dump();
            // Corners go in as they are, negative ones too, so a tile at the left or top edge
            // loses the part outside the picture.
            for (Corner c : tiles) composite_over(expected, whole, c.x, c.y);
            const Image got = apply_watermark(base.clone(), cfg);
            EXPECT_TRUE(std::equal(got.data(), got.data() + got.byte_size(), expected.data())) << grid.dump();
        }
    }
}

// Without a gap the tiles cover the whole picture, its edges included.
TEST_F(Watermark, TilesWithoutAGapCoverThePictureToItsEdges) {
    Config cfg = settings("タイル");
    cfg.update(Config{{"tile_gap_pct", 0}, {"tile_row_offset", true}, {"x_ratio", 0.37}, {"y_ratio", 0.61}});
    const Image out = apply_watermark(Image(1000, 800, rgba(128, 128, 128)), cfg);
    // Compared with an all-blue picture, so the box spans every pixel the tiles failed to cover;
    // an empty box means there is none.
    const Box grey = changed_box(Image(1000, 800, BLUE), out);
    EXPECT_EQ(grey, Box{}) << "a grey area remains";
}

// Hand-edited sizes far beyond the dialog's (an outline of 10 000 %, a size
// of 5 000 %) are held to what the dialogs allow: the picture is the one the
// placement preview shows, at the cost of a mark that fits.
TEST_F(Watermark, HugeHandEditedSizesAreHeldToTheDialogsRange) {
    const Image base(1200, 900, rgba(9, 9, 9));
    auto with = [&](const Config& extra) {
        Config cfg = settings();
        cfg.update(extra);
        return apply_watermark(base.clone(), cfg);
    };
    // Each pair must give the same picture: outlines are held to 50 % and the size to 100 %.
    const struct {
        Config edited, allowed;
    } cases[] = {
        {{{"outline_enabled", true}, {"outline_width_pct", 10'000.0}}, {{"outline_enabled", true}, {"outline_width_pct", 50.0}}},
        {{{"outline_enabled", true}, {"outline_width_pct", 1e9}}, {{"outline_enabled", true}, {"outline_width_pct", 50.0}}},
        {{{"size_percent", 5'000.0}}, {{"size_percent", 100.0}}},
    };
    for (const auto& c : cases) {
        const Image edited = with(c.edited), allowed = with(c.allowed);
        // Both results have the base's 1200 x 900 size, so one byte count serves for both.
        EXPECT_TRUE(std::equal(edited.data(), edited.data() + edited.byte_size(), allowed.data())) << c.edited.dump();
    }
}

}  // namespace
}  // namespace orvane
