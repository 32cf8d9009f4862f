#include "imaging/decode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <future>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <vips/vips8>

#include "imaging/bmp/reader.h"
#include "imaging/format_error.h"
#include "imaging/jpeg/first_scan.h"
#include "imaging/jpeg/progressive_rows.h"
#include "imaging/jpeg/soundness.h"
#include "imaging/kernels/resize.h"
#include "imaging/kernels/rotate.h"
#include "imaging/png/reader.h"
#include "platform/base/error_text.h"
#include "platform/base/paths.h"

namespace fs = std::filesystem;
using vips::VImage;
using vips::VSource;

namespace orvane {
namespace {

// Larger claims are refused from the header alone: a small file can promise
// an image that would exhaust the memory before a single row is decoded.
constexpr int64_t MAX_PIXELS = 200'000'000;

enum class Format { jpeg, png, webp, tiff, bmp, unknown };

[[noreturn]] void fail(const fs::path& path, const std::string& why) {
    throw std::runtime_error("画像を読めません \"" + platform::utf8_of(path) + "\": " + why);
}

// The first bytes decide the decoder, not the name, and only the formats we
// accept are handed to libvips, which would otherwise try many more.
Format sniff(std::span<const uint8_t> h) {
    const size_t n = h.size();
    auto starts = [&](const char* magic, size_t at = 0) {
        const size_t len = std::strlen(magic);
        return n >= at + len && std::memcmp(h.data() + at, magic, len) == 0;
    };
    if (starts("\xFF\xD8\xFF")) return Format::jpeg;
    if (starts("\x89PNG\r\n\x1A\n")) return Format::png;
    if (starts("RIFF") && starts("WEBP", 8)) return Format::webp;
    if (n >= 4 && ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
                   (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)))
        return Format::tiff;
    if (starts("BM")) return Format::bmp;
    return Format::unknown;
}

// libvips keeps its errors in one buffer for the whole process: each call
// starts and ends with it empty, so that no text stays behind to be glued
// to the next file's message.
struct VipsErrorScope {
    VipsErrorScope() { vips_error_clear(); }
    ~VipsErrorScope() { vips_error_clear(); }
    VipsErrorScope(const VipsErrorScope&) = delete;
    VipsErrorScope& operator=(const VipsErrorScope&) = delete;
};

// What libvips said last, in its own words (English), on one line, for
// after ours.
std::string vips_message() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, "; ");
    return text;
}

const char* format_name(Format format) {
    switch (format) {
        case Format::jpeg: return "JPEG";
        case Format::png: return "PNG";
        case Format::webp: return "WebP";
        case Format::tiff: return "TIFF";
        default: return "BMP";
    }
}

// The user reads why in Japanese first; the library's own words follow for
// whoever looks further.
[[noreturn]] void fail_with_detail(const fs::path& path, const std::string& why, const std::string& detail) {
    fail(path, detail.empty() ? why : why + " (" + detail + ")");
}

// The first `limit` bytes of the file, or all of it when it is shorter, in
// memory that the read fills without clearing it first (in huge pages
// where the system has them, for a whole photograph).
FileContents read_start(const fs::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff end = in ? std::streamoff(in.tellg()) : -1;
    if (end < 0) fail(path, "ファイルを開けません");
    const size_t size = std::min(size_t(end), limit);
    FileContents bytes{large_buffer<uint8_t>(size), size};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data.get()), std::streamsize(size))) fail(path, "ファイルを読めません");
    return bytes;
}

FileContents read_whole(const fs::path& path) { return read_start(path, SIZE_MAX); }

void check_regular_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::none) fail(path, platform::error_text(ec));  // a link loop, say
    if (!fs::exists(st)) fail(path, "ファイルがありません");
    if (fs::is_directory(st)) fail(path, "画像ファイルではなくフォルダです");
    // A pipe or a device could keep the reader waiting for ever.
    if (!fs::is_regular_file(st)) fail(path, "通常のファイルではありません (パイプやデバイスは読めません)");
}

Format known_format(const fs::path& path, std::span<const uint8_t> start) {
    const Format format = sniff(start);
    if (format == Format::unknown) fail(path, "JPEG・PNG・BMP・TIFF・WebP のいずれでもありません");
    return format;
}

// What a decode reads: the file, or its bytes where they have been read already.
struct Input {
    const fs::path& path;  // named in messages
    Format format;
    std::span<const uint8_t> bytes;  // empty: read from the file
};

Input file_input(const fs::path& path) {
    check_regular_file(path);
    return {path, known_format(path, read_start(path, 12).view()), {}};
}

// Bytes that EncodedImage has read and checked.
Input bytes_input(const fs::path& path, const FileContents& bytes) { return {path, sniff(bytes.view()), bytes.view()}; }

// libvips' texts where a JPEG or TIFF file ends too soon.
bool says_truncated(const std::string& text) {
    for (const char* words : {"Premature end", "bad seek", "Seek error", "Read error"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

// A WebP file's header holds its length, which libvips' text does not tell.
bool shorter_than_told(const Input& in) {
    if (in.format != Format::webp) return false;
    const FileContents read = in.bytes.empty() ? read_start(in.path, 12) : FileContents{};
    const std::span<const uint8_t> h = in.bytes.empty() ? read.view() : in.bytes;
    std::error_code ec;
    const uintmax_t size = in.bytes.empty() ? fs::file_size(in.path, ec) : in.bytes.size();
    const uintmax_t told = uintmax_t(h[4] | h[5] << 8 | h[6] << 16) + (uintmax_t(h[7]) << 24) + 8;
    return !ec && size < told;
}

// A failure of libvips while it decodes the file.
[[noreturn]] void fail_decoding(const Input& in) {
    const std::string detail = vips_message();
    const bool cut = says_truncated(detail) || shorter_than_told(in);
    fail_with_detail(in.path,
                     std::string(format_name(in.format)) + (cut ? " のデータが途中で切れています" : " のデータを読み込めませんでした"),
                     detail);
}

// Opens the header only; pixels are decoded later, top to bottom, while they
// are copied out, and the first error ends the decoding. `shrink` reduces
// JPEG files only.
VImage open_vips(const Input& in, int shrink) {
    auto opts = [] {
        return VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR);
    };
    VSource source = in.bytes.empty() ? VSource::new_from_file(platform::utf8_of(in.path).c_str())
                                      : VSource::new_from_memory(in.bytes.data(), in.bytes.size());
    switch (in.format) {
        case Format::jpeg:
            return VImage::jpegload_source(source, shrink > 1 ? opts()->set("shrink", shrink) : opts());
        case Format::webp: return VImage::webpload_source(source, opts());
        default: return VImage::tiffload_source(source, opts());
    }
}

void check_pixel_limit(const fs::path& path, Size size) {
    const int64_t pixels = int64_t(size.width) * size.height;
    if (pixels > MAX_PIXELS)
        fail(path, std::to_string(size.width) + " x " + std::to_string(size.height) + " ピクセルは上限の " +
                       std::to_string(MAX_PIXELS / 1'000'000) + " メガピクセルを超えています");
}

void check_pixel_limit(const fs::path& path, const VImage& img) { check_pixel_limit(path, {img.width(), img.height()}); }

// Colour management first (an embedded profile describes the stored values),
// then whatever colour space, depth and band count to 8-bit sRGB + alpha.
VImage to_srgb_rgba8(VImage img) {
    if (img.get_typeof(VIPS_META_ICC_NAME)) {
        try {
            img = img.icc_transform("srgb", VImage::option()->set("embedded", true)->set("depth", 8));
        } catch (const vips::VError&) {
            vips_error_clear();  // an unusable profile: take the values as they are
        }
    }
    if (img.interpretation() != VIPS_INTERPRETATION_sRGB || img.format() != VIPS_FORMAT_UCHAR)
        img = img.colourspace(VIPS_INTERPRETATION_sRGB);
    if (img.format() == VIPS_FORMAT_USHORT)
        img = img.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true));
    else if (img.format() != VIPS_FORMAT_UCHAR)
        img = img.cast(VIPS_FORMAT_UCHAR);
    if (img.bands() == 3) img = img.bandjoin_const({255});
    if (img.bands() > 4) img = img.extract_band(0, VImage::option()->set("n", 4));
    return img;
}

// Where the strips libvips finishes go, and whom to tell. Called on a
// thread of libvips, in order; nothing may be thrown through its C frames,
// so a failure is kept until libvips returns.
// Rows above `from` are in already and stay as they are.
struct Destination {
    Image& out;
    const std::function<void(int rows)>* decoded = nullptr;
    std::exception_ptr failure;
    int from = 0;
};

int copy_region(VipsRegion* region, VipsRect* area, void* target) {
    Destination& to = *static_cast<Destination*>(target);
    Image& out = to.out;
    const int top = std::max(area->top, to.from), bottom = area->top + area->height;
    if (top >= bottom) return 0;
    const size_t row_bytes = size_t(area->width) * 4;
    const auto* src = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region, area->left, top));
    const size_t src_skip = VIPS_REGION_LSKIP(region);
    uint8_t* dst = out.at(area->left, top);
    if (src_skip == row_bytes && out.stride() == row_bytes) {
        std::memcpy(dst, src, row_bytes * size_t(bottom - top));
    } else {
        for (int y = 0; y < bottom - top; ++y)
            std::memcpy(dst + out.stride() * size_t(y), src + src_skip * size_t(y), row_bytes);
    }
    if (!to.decoded) return 0;
    try {
        (*to.decoded)(bottom);
        return 0;
    } catch (...) {
        to.failure = std::current_exception();
        return -1;
    }
}

// Decodes into our own buffer: libvips computes strips on its threads and
// each finished strip is copied once, in order. Where libvips fails, its
// message stays in its buffer for the VError thrown.
void decode_rgba(VImage img, Destination to) {
    const int failed = vips_sink_disc(img.get_image(), copy_region, &to);
    if (to.failure) std::rethrow_exception(to.failure);
    if (failed) throw vips::VError();
}

Image decode_rgba(VImage img) {
    Image out(img.width(), img.height());
    decode_rgba(img, {out, nullptr, {}});
    return out;
}

// EXIF orientation 2..8 as a mirror followed by clockwise quarter turns.
Image turn_upright(const Image& stored, int orientation) {
    struct Turn {
        bool mirror;
        int quarter_turns;
    };
    static constexpr Turn turns[9] = {{false, 0}, {false, 0}, {true, 0}, {false, 2}, {true, 2},
                                      {true, 3},  {false, 1}, {true, 1}, {false, 3}};
    return reorient(stored, turns[orientation].mirror, turns[orientation].quarter_turns);
}

// 1 (as stored) when the tag is absent or holds no valid value.
int orientation_of(const VImage& img) {
    if (!img.get_typeof(VIPS_META_ORIENTATION)) return 1;
    try {
        const int value = img.get_int(VIPS_META_ORIENTATION);
        return value >= 1 && value <= 8 ? value : 1;
    } catch (const vips::VError&) {
        vips_error_clear();
        return 1;
    }
}

Image with_profile(const fs::path& path, Image pixels, const std::vector<uint8_t>& profile, bool grey) {
    const VipsErrorScope errors;
    try {
        VImage img = VImage::new_from_memory(pixels.data(), pixels.byte_size(), pixels.width(), pixels.height(), 4,
                                             VIPS_FORMAT_UCHAR);
        img = grey ? img.extract_band(0).bandjoin(img.extract_band(3)).copy(
                         VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                   : img.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        vips_image_set_blob_copy(img.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
        return decode_rgba(to_srgb_rgba8(img));
    } catch (const vips::VError&) {
        fail_with_detail(path, "カラープロファイルを適用できません", vips_message());
    }
}

// Our own readers take PNG and BMP whole: faster and stricter than the
// general decoders. A PNG's colour profile is then applied by libvips.
struct OwnDecoded {
    Image pixels;
    int orientation = 1;
};

OwnDecoded read_own(const Input& in) {
    const fs::path& path = in.path;
    const FileContents read = in.bytes.empty() ? read_whole(path) : FileContents{};
    const std::span<const uint8_t> bytes = in.bytes.empty() ? read.view() : in.bytes;
    const auto check = [&](Size size) { check_pixel_limit(path, size); };
    try {
        if (in.format == Format::bmp) return {bmp::read_bmp(bytes, check)};
        png::Decoded png = png::read_png(bytes, check);
        if (!png.icc_profile.empty()) png.pixels = with_profile(path, std::move(png.pixels), png.icc_profile, png.grey);
        return {std::move(png.pixels), png.orientation};
    } catch (const FormatError& e) {
        fail(path, e.what());
    }
}

// The stored size and orientation from as little of the file as holds them.
png::Info png_info(const Input& in) {
    const fs::path& path = in.path;
    try {
        return png::read_png_info(in.bytes.empty() ? read_start(path, 1 << 16).view() : in.bytes);
    } catch (const png::Error& e) {
        if (e.fault() != png::Fault::truncated) fail(path, e.what());
    }
    try {
        return png::read_png_info(read_whole(path).view());
    } catch (const FormatError& e) {
        fail(path, e.what());
    }
}

// The JPEG decoder's shrink, no larger than the picture: a side must not
// come out empty.
int usable_shrink(Size full, int shrink) {
    while (shrink > 1 && (full.width < shrink || full.height < shrink)) shrink /= 2;
    return shrink;
}

// libjpeg's verdict on a JPEG's data (jpeg/soundness.h): libvips lets
// libjpeg's warnings through, and with them its guesses past damaged data.
// The check reads the data through as a decode does, at up to half the
// decode's time: a sequential file's is heard on a thread of its own while
// libvips decodes, where one can be started. A progressive file's holds
// all its coefficients meanwhile, as libvips' decode does, so it is heard
// before that decode starts. Our own decoder of progressive files gives
// its verdict itself where it reads a file through.
class JpegVerdict {
public:
    JpegVerdict(const Input& in, const VImage& img) : in_(in) {
        if (in.format != Format::jpeg) return;
        if (in.bytes.empty()) read_ = read_whole(in.path);
        if (!img.get_typeof("interlaced")) try {
                damage_ = std::async(std::launch::async, [this] { return jpeg::find_damage(bytes()); });
                return;
            } catch (const std::system_error&) {  // no thread to be had: heard here and now
            }
        tell(jpeg::find_damage(bytes()));
    }
    JpegVerdict(const JpegVerdict&) = delete;
    JpegVerdict& operator=(const JpegVerdict&) = delete;

    // Waits for the verdict where it is still to come; throws where the data is damaged.
    void heard() {
        if (damage_.valid()) tell(damage_.get());
    }

private:
    std::span<const uint8_t> bytes() const { return in_.bytes.empty() ? read_.view() : in_.bytes; }
    void tell(const std::optional<jpeg::Damage>& damage) const {
        if (damage)
            fail_with_detail(in_.path, damage->truncated ? "JPEG のデータが途中で切れています" : "JPEG のデータが壊れています",
                             damage->detail);
    }

    const Input& in_;
    FileContents read_;  // the file's bytes where `in_` holds none
    std::future<std::optional<jpeg::Damage>> damage_;  // last: waited for before the bytes go
};

// libvips' decode, with libjpeg's verdict heard after it: where both find
// fault, the verdict is what the user hears.
void decode_heard(VImage img, Destination to, JpegVerdict& verdict) {
    try {
        decode_rgba(img, to);
    } catch (const vips::VError&) {
        verdict.heard();
        throw;
    }
    verdict.heard();
}

Image load(const Input& in, bool upright, int shrink) {
    const fs::path& path = in.path;
    if (in.format == Format::png || in.format == Format::bmp) {
        OwnDecoded own = read_own(in);
        if (!upright || own.orientation == 1) return std::move(own.pixels);
        return turn_upright(own.pixels, own.orientation);
    }
    const VipsErrorScope errors;
    try {
        if (shrink > 1) {  // the full size decides
            const VImage full = open_vips(in, 1);
            check_pixel_limit(path, full);
            shrink = usable_shrink({full.width(), full.height()}, shrink);
        }
        VImage img = open_vips(in, shrink);
        check_pixel_limit(path, img);
        const int orientation = upright ? orientation_of(img) : 1;
        JpegVerdict verdict(in, img);
        Image pixels(img.width(), img.height());
        decode_heard(to_srgb_rgba8(img), {pixels, nullptr, {}}, verdict);
        if (orientation == 1) return pixels;
        return turn_upright(pixels, orientation);
    } catch (const vips::VError&) {
        fail_decoding(in);
    }
}

// What the full decode of a file for libvips reads first: the size as
// stored, refused over the pixel limit, and the EXIF orientation.
struct Header {
    Size stored;
    int orientation = 1;
};

Header vips_header(const Input& in) {
    const VipsErrorScope errors;
    try {
        const VImage img = open_vips(in, 1);
        check_pixel_limit(in.path, img);
        return {{img.width(), img.height()}, orientation_of(img)};
    } catch (const vips::VError&) {
        fail_decoding(in);
    }
}

Size upright_size(const Input& in) {
    const fs::path& path = in.path;
    if (in.format == Format::png) {
        const png::Info info = png_info(in);
        check_pixel_limit(path, info.size);
        if (info.orientation >= 5) return {info.size.height, info.size.width};
        return info.size;
    }
    if (in.format == Format::bmp) {
        try {
            const Size size = bmp::read_bmp_size(in.bytes.empty() ? read_start(path, 1 << 10).view() : in.bytes);
            check_pixel_limit(path, size);
            return size;
        } catch (const FormatError& e) {
            fail(path, e.what());
        }
    }
    const Header header = vips_header(in);
    if (header.orientation >= 5) return {header.stored.height, header.stored.width};
    return header.stored;
}

// A progressive JPEG without a colour profile decodes faster on several
// threads, mostly by our own decoder (jpeg/progressive_rows.h); the rows it
// has told are returned, and where it stopped, libjpeg's verdict on the
// file's data is heard and libvips takes over from there for the rest of
// the rows.
int progressive_rows(const Input& in, Image& into, const std::function<void(int rows)>& decoded) {
    const jpeg::RowsDecoded rows =
        in.bytes.empty() ? jpeg::decode_progressive_rows(read_whole(in.path).view(), into, decoded, jpeg::FileBytes::let_go)
                         : jpeg::decode_progressive_rows(in.bytes, into, decoded);
    return rows.complete ? into.height() : rows.told;
}

bool decode_in_bands(const Input& in, Image& into, const std::function<void(int rows)>& decoded) {
    if (in.format == Format::png || in.format == Format::bmp) return false;
    const VipsErrorScope errors;
    try {
        const VImage img = open_vips(in, 1);
        check_pixel_limit(in.path, img);
        if (orientation_of(img) != 1 || img.width() != into.width() || img.height() != into.height()) return false;
        const bool own_rows = in.format == Format::jpeg && img.get_typeof("interlaced") && !img.get_typeof(VIPS_META_ICC_NAME);
        const int told = own_rows ? progressive_rows(in, into, decoded) : 0;
        if (told == into.height()) return true;
        JpegVerdict verdict(in, img);
        decode_heard(to_srgb_rgba8(img), {into, &decoded, {}, told}, verdict);
        return true;
    } catch (const vips::VError&) {
        fail_decoding(in);
    }
}

// An eighth of a picture of `whole` size, one pixel per 8 x 8 block, fitted
// to `fit` of the same orientation as the picture itself would be: the
// blocks cut short at the right and bottom edges reach past the picture
// there, and that part is left out.
Image fit_eighth(Image eighth, Size whole, Size fit) {
    const auto reach = [](int blocks, int side, int fitted) {
        return std::max(fitted, int(std::lround(8.0 * blocks * fitted / side)));
    };
    const int width = reach(eighth.width(), whole.width, fit.width);
    const int height = reach(eighth.height(), whole.height, fit.height);
    if (Size{width, height} == Size{eighth.width(), eighth.height()} && Size{width, height} == fit)
        return eighth;
    return resize_lanczos(eighth, width, height, {0, 0, fit.width - 1, fit.height - 1});
}

int valid_shrink(int shrink) { return shrink == 2 || shrink == 4 || shrink == 8 ? shrink : 1; }

}  // namespace

Image load_image(const fs::path& src) { return load(file_input(src), true, 1); }

Image load_image(const Image& src) { return src.clone(); }

bool decode_into(const fs::path& src, Image& into, const std::function<void(int rows)>& decoded) {
    return decode_in_bands(file_input(src), into, decoded);
}

Image load_watermark_file(const fs::path& path) { return load(file_input(path), false, 1); }

Size image_file_size(const fs::path& path) { return upright_size(file_input(path)); }

Image load_image_reduced(const fs::path& path, int shrink) { return load(file_input(path), true, valid_shrink(shrink)); }

EncodedImage::EncodedImage(const fs::path& path) : path_(path) {
    check_regular_file(path);
    bytes_ = read_whole(path);
    known_format(path, bytes_.view());
}

Size EncodedImage::size() const { return upright_size(bytes_input(path_, bytes_)); }

Image EncodedImage::decode() const { return load(bytes_input(path_, bytes_), true, 1); }

Image EncodedImage::decode_reduced(int shrink) const { return load(bytes_input(path_, bytes_), true, valid_shrink(shrink)); }

std::optional<Image> EncodedImage::decode_first_scan(Size fit) const {
    const Input in = bytes_input(path_, bytes_);
    if (in.format != Format::jpeg) return std::nullopt;
    const int orientation = vips_header(in).orientation;
    std::optional<jpeg::FirstScan> scan = jpeg::read_first_scan(bytes_.view());
    if (!scan) return std::nullopt;
    Image look = scan->icc_profile.empty() ? std::move(scan->pixels)
                                           : with_profile(path_, std::move(scan->pixels), scan->icc_profile, scan->grey);
    look = fit_eighth(std::move(look), scan->size, orientation >= 5 ? Size{fit.height, fit.width} : fit);
    if (orientation == 1) return look;
    return turn_upright(look, orientation);
}

}  // namespace orvane
