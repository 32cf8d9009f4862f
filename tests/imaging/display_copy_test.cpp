/*
 * Checks how a picture is brought down to fit a 900 x 600 display area: the fit's arithmetic
 * alone, then copies made from files and from decoded images. The pictures are painted in memory,
 * written to a temporary directory as JPEG or PNG and read back through the loaders. What comes
 * back is compared with a Lanczos reduction of a decoded image by mean byte difference, or pixel
 * for pixel where nothing is lost on the way. Reduced JPEG decodes and the error for a missing
 * file are checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <vips/vips8>

#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "imaging/decode.h"
#include "imaging/display_copy.h"
#include "imaging/png/writer.h"
#include "imaging/kernels/resize.h"
#include "platform/base/paths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::rgb_of;
using testing::vips_view;
using vips::VImage;

struct FitCase {
    int w, h;
    double scale;
    int disp_w, disp_h;
};

// Sides are truncated after the multiplication in doubles, so 100000 x 0.009
// gives 899.
TEST(DisplayFit, NeverEnlargesAndTruncatesToAtLeastOnePixel) {
    // The side that needs the stronger reduction sets the scale: for 901 x 601 that is 600 / 601,
    // a little below 900 / 901, and 901 times it is 899.5, cut to 899. A side that would come to
    // nothing is raised to 1, as 10 x 0.009 is.
    const FitCase cases[] = {
        {600, 400, 1.0, 600, 400},          {1800, 1200, 0.5, 900, 600},   {3000, 500, 0.3, 900, 150},
        {5640, 3172, 900.0 / 5640, 900, 506}, {1, 1, 1.0, 1, 1},           {100000, 10, 0.009, 899, 1},
        {10, 100000, 0.006, 1, 600},        {901, 601, 600.0 / 601, 899, 600},
    };
    for (const FitCase& c : cases) {
        const DisplayFit fit = display_fit(c.w, c.h, 900, 600);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(fit.width, c.disp_w) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.disp_h) << c.w << "x" << c.h;
    }
}

// Soft shapes and fine stripes, the kind of detail a poor reduction smears
// or aliases.
Image scene(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            // Distance from a point left of the centre, measured in image heights, so the disc
            // stays round whatever the proportions.
            const double r = std::hypot(x - w * 0.4, y - h * 0.5) / h;
            p[0] = uint8_t(r < 0.3 ? 230 : 40 + 150.0 * x / w);
            // Runs from 28 to 228, so the cast cannot wrap; one wave takes about 56 rows.
            p[1] = uint8_t(128 + 100 * std::sin(y / 9.0));
            p[2] = uint8_t((x / 40 + y / 40) % 2 ? 200 : 30);
            p[3] = 255;
        }
    return img;
}

// Walks both images by the byte count of a, so callers must first make sure the sizes are equal.
// Alpha bytes are averaged in with the colours.
double mean_difference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.byte_size(); ++i) sum += std::abs(int(a.data()[i]) - int(b.data()[i]));
    return sum / double(a.byte_size());
}

// The orientation is only written to the JPEG files. The display size is the one expected after
// turning.
struct CopyCase {
    const char* file;
    int orientation;
    int disp_w, disp_h;
};

// The display copy of a picture decoded already is made as a PNG file's is:
// by block averages and the same fit.
TEST(DisplayCopy, MatchesALanczosFitOfTheWholeImage) {
    // 3700 x 2000 fits as 900 x 486; a JPEG of it is decoded at half size.
    const CopyCase cases[] = {{"big.jpg", 1, 900, 486}, {"turned.jpg", 6, 324, 600}, {"big.png", 1, 900, 486}};
    TempDir dir;
    const Image src = scene(3700, 2000);
    for (const CopyCase& c : cases) {
        const fs::path file = dir.path() / c.file;
        if (file.extension() == ".png") {
            save_png(src, file);
        } else {
            VImage v = rgb_of(vips_view(src)).copy();
            // Orientation 6 is a quarter turn, so the picture counts as 2000 x 3700 and its height
            // limits it: 600 / 3700 of 2000 is 324.3, hence 324 x 600.
            v.set(VIPS_META_ORIENTATION, c.orientation);
            v.jpegsave(platform::utf8_of(file).c_str(), VImage::option()->set("Q", 95));
        }

        const Image full = load_image(file);
        const Size size = image_file_size(file);
        EXPECT_EQ(size.width, full.width()) << c.file;
        EXPECT_EQ(size.height, full.height()) << c.file;

        const Image copy = load_display_copy(file, 900, 600);
        // These stop the test on a wrong size, because the comparison below would read past the
        // end of a smaller image.
        ASSERT_EQ(copy.width(), c.disp_w) << c.file;
        ASSERT_EQ(copy.height(), c.disp_h) << c.file;
        EXPECT_LT(mean_difference(copy, resize_lanczos(full, c.disp_w, c.disp_h)), 1.5) << c.file;
        const Image of_decoded = display_copy_of(full, 900, 600);
        ASSERT_EQ(of_decoded.width(), c.disp_w) << c.file;
        ASSERT_EQ(of_decoded.height(), c.disp_h) << c.file;
        // A PNG is decoded whole on both ways, so the results must be identical. A JPEG is reduced
        // by its decoder first, which leaves small differences.
        if (file.extension() == ".png") {
            EXPECT_TRUE(testing::same_pixels(of_decoded, copy));
        }
        EXPECT_LT(mean_difference(of_decoded, copy), 1.5) << c.file;
    }
}

// Only a progressive JPEG of QUICK_COPY_PIXELS or more is shown by a stand-in
// at first: the size of its display copy, fitted from its first scans, so
// close to the same fit of the full decode's eighth (jpeg/first_scan_test
// says how close that eighth is).
TEST(QuickDisplayCopy, OnlyForALargeProgressiveJpeg) {
    struct Case {
        const char* file;
        int w, h, orientation;
        bool quick;
        int disp_w, disp_h;
    };
    // Turned, 2000 x 1296 becomes 1296 x 2000 with scale 0.3, and 388.8 columns are cut to 388.
    const Case cases[] = {
        {"large.jpg", 2000, 1296, 1, true, 900, 583},      {"turned.jpg", 2000, 1296, 6, true, 388, 600},
        {"smaller.jpg", 1900, 1300, 1, false, 900, 615},  {"baseline.jpg", 2000, 1300, 1, false, 900, 585},
        {"large.png", 2000, 1300, 1, false, 900, 585},
    };
    // Pins the threshold between 2,470,000 and 2,600,000 pixels, so that smaller.jpg is refused
    // for its size, while baseline.jpg and large.png are large enough and refused for their kind.
    ASSERT_LT(1900 * 1300, QUICK_COPY_PIXELS);
    ASSERT_GE(2000 * 1300, QUICK_COPY_PIXELS);
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / c.file;
        const Image src = testing::photo_like(c.w, c.h);
        if (file.extension() == ".png") {
            save_png(src, file);
        } else {
            VImage v = rgb_of(vips_view(src)).copy();
            v.set(VIPS_META_ORIENTATION, c.orientation);
            // Interlaced means progressive for a JPEG; the file name's first letter picks the one
            // baseline case.
            v.jpegsave(platform::utf8_of(file).c_str(), VImage::option()->set("interlace", c.file[0] != 'b'));
        }
        const std::optional<Image> quick = quick_display_copy(EncodedImage(file), 900, 600);
        ASSERT_EQ(quick.has_value(), c.quick) << c.file;
        // The display sizes in the rows without a quick copy are not looked at.
        if (!quick) continue;
        ASSERT_EQ(quick->width(), c.disp_w) << c.file;
        ASSERT_EQ(quick->height(), c.disp_h) << c.file;
        // The eighth of 2000 x 1296 is 250 x 162, so the reference is an enlargement and holds no
        // fine detail.
        EXPECT_LT(mean_difference(*quick, resize_lanczos(load_image_reduced(file, 8), c.disp_w, c.disp_h)), 2) << c.file;
    }
}

TEST(DisplayCopy, SmallImagesAreShownAsTheyAre) {
    TempDir dir;
    const fs::path file = dir.path() / "small.png";
    const Image src = scene(300, 200);
    // PNG is lossless and the picture already fits, so the copy can be compared exactly.
    vips_view(src).pngsave(platform::utf8_of(file).c_str());
    EXPECT_TRUE(testing::same_pixels(load_display_copy(file, 900, 600), src));
}

TEST(LoadImageReduced, OnlyJpegIsReducedAndSidesRoundDown) {
    TempDir dir;
    const Image src = scene(101, 37);
    for (const char* name : {"r.jpg", "r.png"}) {
        const fs::path file = dir.path() / name;
        rgb_of(vips_view(src)).write_to_file(platform::utf8_of(file).c_str());
        const bool jpeg = name[2] == 'j';
        for (int shrink : {1, 2, 4, 8}) {
            const Image img = load_image_reduced(file, shrink);
            // 101 / 8 gives 12 and 37 / 8 gives 4; the PNG keeps its size at each shrink.
            EXPECT_EQ(img.width(), jpeg ? 101 / shrink : 101) << name << " / " << shrink;
            EXPECT_EQ(img.height(), jpeg ? 37 / shrink : 37) << name << " / " << shrink;
        }
    }
}

// libvips asserts (and ends the process) when a JPEG shrink leaves a side
// empty: the shrink is lowered to what the picture allows.
TEST(LoadImageReduced, TheSmallestPicturesComeWholeAtEveryShrink) {
    TempDir dir;
    const Size sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 2}, {2, 5}, {7, 4}, {9, 16}};
    for (const Size size : sizes) {
        const fs::path file = dir.path() / "tiny.jpg";
        rgb_of(vips_view(scene(size.width, size.height))).write_to_file(platform::utf8_of(file).c_str());
        for (int shrink : {2, 4, 8}) {
            // Halves the shrink until it is no longer than the short side: 7 x 4 asked at 8 is
            // read at 4 and gives 1 x 1.
            int used = shrink;
            while (used > std::min(size.width, size.height)) used /= 2;
            const Image img = load_image_reduced(file, shrink);
            EXPECT_EQ(img.width(), size.width / used) << size.width << "x" << size.height << " / " << shrink;
            EXPECT_EQ(img.height(), size.height / used) << size.width << "x" << size.height << " / " << shrink;
        }
    }
}

TEST(DisplayCopy, FailuresNameTheFile) {
    TempDir dir;
    const fs::path file = dir.path() / "gone.jpg";
    // The plus turns each lambda into a plain function pointer, which gives both the one type that
    // the list needs.
    for (auto call : {+[](const fs::path& p) { load_display_copy(p, 900, 600); },
                      +[](const fs::path& p) { image_file_size(p); }}) {
        try {
            call(file);
            ADD_FAILURE() << "a missing file was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace orvane
