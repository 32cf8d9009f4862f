#include "job/x_copy.h"

#include <algorithm>
#include <optional>

#include "imaging/jpeg_writer.h"
#include "imaging/kernels/resize.h"
#include "imaging/png/indexed.h"
#include "imaging/png/writer.h"
#include "job/job.h"
#include "platform/base/error_text.h"
#include "platform/base/paths.h"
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

// The JPEG at the highest quality of the steps 95, 90, ... 5 that stays
// within X's byte limit (the lowest when none does). Sizes fall with the
// quality, so the step is searched by halving: a noisy picture that needs a
// low quality costs a few encodings, not twenty.
std::string highest_fitting_jpeg(const Image& img, Rgb background) {
    const auto quality = [](int step) { return FIRST_QUALITY - QUALITY_STEP * step; };
    std::string best = encode_jpeg(img, background, quality(0));
    if (best.size() <= x::RULES.max_bytes) return best;
    int too_big = 0, last = (FIRST_QUALITY - LAST_QUALITY) / QUALITY_STEP;
    best = encode_jpeg(img, background, quality(last));
    if (best.size() > x::RULES.max_bytes) return best;
    while (last - too_big > 1) {  // quality(too_big) is too big, quality(last) fits
        const int mid = (too_big + last) / 2;
        std::string jpeg = encode_jpeg(img, background, quality(mid));
        if (jpeg.size() <= x::RULES.max_bytes)
            last = mid, best = std::move(jpeg);
        else
            too_big = mid;
    }
    return best;
}

struct Encoded {
    std::string bytes;
    bool png = false;
};

Encoded encode_for_x(const Image& img, uint64_t predicted_png, Rgb background) {
    const uint64_t pixels = uint64_t(img.width()) * uint64_t(img.height());
    if (std::optional<std::string> indexed = png::encode_indexed_png(img); indexed && indexed->size() <= x::RULES.max_bytes)
        return {std::move(*indexed), true};
    const uint64_t kept = std::min<uint64_t>(x::RULES.max_bytes, pixels - 1);
    if (predicted_png <= kept * PNG_TRY_MARGIN) {
        std::string png = encode_png(img);
        if (png.size() <= kept) return {std::move(png), true};
    }
    return {highest_fitting_jpeg(img, background), false};
}

// Writes the bytes under the first free name; never replaces a file.
fs::path save_unique_bytes(const std::string& bytes, const fs::path& dir, const fs::path& dropped, const char* ext) {
    for (;;) {
        const fs::path out = unique_output_path(dir, dropped, "_x", ext);
        platform::TempFile file;
        std::error_code ec = file.create(dir);
        if (!ec) ec = file.write(bytes);
        if (!ec) ec = file.finish();
        if (!ec) ec = file.publish(out, platform::TempFile::Replace::never);
        if (!ec) return out;
        if (ec != std::errc::file_exists) throw platform::FileError(ec, "保存できません \"" + platform::utf8_of(out) + "\"");
    }
}

}  // namespace

XCopy save_x_copy(const Image& result, uint64_t saved_bytes, const fs::path& dir, const fs::path& dropped, Rgb background) {
    std::optional<Image> scaled = scaled_for_x(result);
    const Image& img = scaled ? *scaled : result;
    const double shrink = double(img.width()) * img.height() / (double(result.width()) * result.height());
    Encoded encoded = encode_for_x(img, uint64_t(saved_bytes * shrink), background);
    XCopy copy;
    copy.png = encoded.png;
    copy.bytes = encoded.bytes.size();
    copy.path = save_unique_bytes(encoded.bytes, dir, dropped, encoded.png ? ".png" : ".jpg");
    if (copy.png && scaled) copy.scaled = std::move(*scaled);
    return copy;
}

}  // namespace orvane
