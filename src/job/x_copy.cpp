#include "job/x_copy.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imaging/jpeg_writer.h"
#include "imaging/kernels/resize.h"
#include "imaging/png/indexed.h"
#include "imaging/png/writer.h"
#include "job/job.h"
#include "platform/base/temp_file.h"
#include "x/x_rules.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// A true-colour PNG is tried only when the full result's PNG, shrunk with
// the picture, would come near what X keeps: a photograph never does, and
// its PNG would cost as much as the JPEG itself.
constexpr double PNG_TRY_MARGIN = 1.25;
constexpr int FIRST_QUALITY = 95, QUALITY_STEP = 5, LAST_QUALITY = 5;

std::optional<Image> scaled_for_x(const Image& result) {
    const int long_side = std::max(result.width(), result.height());
    if (long_side <= x::RULES.kept_long_side) return std::nullopt;
    const double f = double(x::RULES.kept_long_side) / long_side;
    return resize_lanczos(result, std::max(1, int(result.width() * f + 0.5)), std::max(1, int(result.height() * f + 0.5)));
}

// Bands of rows spread over the picture, stitched: their JPEG's bytes per
// row tell the whole picture's within a few percent at a fraction of the
// cost. Whole 8-row blocks, so that the bands code as they do in place.
constexpr int SAMPLE_BANDS = 8, BAND_ROWS = 64;

Image sampled_bands(const Image& img) {
    Image sample(img.width(), SAMPLE_BANDS * BAND_ROWS);
    for (int b = 0; b < SAMPLE_BANDS; ++b) {
        const int from = (img.height() - BAND_ROWS) * b / (SAMPLE_BANDS - 1) / 8 * 8;
        std::memcpy(sample.row(b * BAND_ROWS), img.row(from), img.stride() * BAND_ROWS);
    }
    return sample;
}

// The highest of the qualities 95, 90, ... 5 whose JPEG stays within X's
// byte limit (the lowest when none does). The quality is chosen on the
// sampled bands, with a little room for their error, and then checked on
// the whole picture, stepping down only while it is too large: a
// photograph costs one full encoding, not one per step.
std::string highest_fitting_jpeg(const Image& img, Rgb background) {
    const double limit = double(x::RULES.max_bytes);
    int quality = FIRST_QUALITY;
    bool borderline = false;  // the step above was refused by a hair: the whole picture decides
    if (img.height() >= 4 * SAMPLE_BANDS * BAND_ROWS) {
        const Image sample = sampled_bands(img);
        const double scale = double(img.height()) / sample.height();
        constexpr double ROOM = 0.95, HAIR = 1.05;
        for (; quality > LAST_QUALITY; quality -= QUALITY_STEP) {
            const double predicted = double(encode_jpeg(sample, background, quality).size()) * scale;
            if (predicted <= ROOM * limit) break;
            borderline = predicted <= HAIR * limit;
        }
    }
    if (borderline) {
        std::string jpeg = encode_jpeg(img, background, quality + QUALITY_STEP);
        if (jpeg.size() <= x::RULES.max_bytes) return jpeg;
    }
    for (;; quality -= QUALITY_STEP) {
        std::string jpeg = encode_jpeg(img, background, quality);
        if (jpeg.size() <= x::RULES.max_bytes || quality <= LAST_QUALITY) return jpeg;
    }
}

struct Encoded {
    std::string bytes;
    bool png = false;
};

// The JPEG is made before the full result's PNG size is known, which it
// then waits for: a photograph's copy is ready about when its PNG is.
Encoded encode_for_x(const Image& img, double shrink, const std::function<uint64_t()>& saved_bytes, Rgb background) {
    const uint64_t pixels = uint64_t(img.width()) * uint64_t(img.height());
    if (std::optional<std::string> indexed = png::encode_indexed_png(img); indexed && indexed->size() <= x::RULES.max_bytes)
        return {std::move(*indexed), true};
    std::string jpeg = highest_fitting_jpeg(img, background);
    const uint64_t kept = std::min<uint64_t>(x::RULES.max_bytes, pixels - 1);
    if (double(saved_bytes()) * shrink <= kept * PNG_TRY_MARGIN) {
        std::string png = encode_png(img);
        if (png.size() <= kept) return {std::move(png), true};
    }
    return {std::move(jpeg), false};
}

// Writes the bytes under the first free name; never replaces a file.
fs::path save_unique_bytes(const std::string& bytes, const fs::path& dir, const fs::path& dropped, const char* ext) {
    platform::TempFile file;
    std::error_code ec = file.create(dir);
    if (!ec) ec = file.write(bytes);
    if (!ec) ec = file.finish();
    if (ec) fail_to_save(ec, unique_output_path(dir, dropped, "_x", ext));
    return publish_unique(file, dir, dropped, "_x", ext);
}

}  // namespace

XCopy save_x_copy(const Image& result, const std::function<uint64_t()>& saved_bytes, const fs::path& dir,
                  const fs::path& dropped, Rgb background) {
    std::optional<Image> scaled = scaled_for_x(result);
    const Image& img = scaled ? *scaled : result;
    const double shrink = double(img.width()) * img.height() / (double(result.width()) * result.height());
    Encoded encoded = encode_for_x(img, shrink, saved_bytes, background);
    XCopy copy;
    copy.png = encoded.png;
    copy.bytes = encoded.bytes.size();
    copy.path = save_unique_bytes(encoded.bytes, dir, dropped, encoded.png ? ".png" : ".jpg");
    if (copy.png && scaled) copy.scaled = std::move(*scaled);
    return copy;
}

}  // namespace orvane
