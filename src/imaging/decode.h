#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "imaging/image.h"

namespace orvane {

// Decodes the first frame of an image file to 8-bit RGBA, turned upright by
// its EXIF orientation. PNG and BMP go to our own readers (a PNG's colour
// profile is then applied by libvips), JPEG, TIFF and WebP to libvips, which
// stops at the first error. libjpeg only warns of most damage in a JPEG's
// data and guesses past it, and libvips lets its warnings through, so a
// JPEG's data is also read through by libjpeg, which refuses it at any
// warning but those that leave the picture whole (jpeg/soundness.h),
// before the picture is returned: no damaged picture comes back as whole. Throws std::runtime_error naming the
// file and saying why in Japanese, with the library's own words after it
// where they come from one.
Image load_image(const std::filesystem::path& src);
// An image is taken as it is (a copy).
Image load_image(const Image& src);

// load_image into `into`, which has the upright picture's size, for files
// that decode in bands of rows top to bottom (JPEG, TIFF and WebP stored
// upright): `decoded(rows)` is called each time rows [0, rows) are in, on a
// thread of the image library or the calling thread, one call at a time;
// rows told are final. A progressive JPEG without a colour profile gives
// its first rows long before it is all decoded (jpeg/progressive_rows.h).
// Returns false, having
// decoded nothing, for any other file or a picture of another size. Throws
// like load_image when decoding fails, and passes on what `decoded`
// throws, which stops the decoding.
bool decode_into(const std::filesystem::path& src, Image& into, const std::function<void(int rows)>& decoded);

// Decodes a watermark file to 8-bit RGBA without applying any orientation.
Image load_watermark_file(const std::filesystem::path& path);

// The size of the upright image in a file, read from its header alone.
// Throws like load_image.
Size image_file_size(const std::filesystem::path& path);

// load_image at a reduced size where that is cheaper than decoding it all:
// a JPEG file is decoded at 1/shrink of each side (rounded down) by its
// scaled DCT, for shrink 2, 4 or 8, halved until it is no larger than
// either side; other files come at full size. Throws like load_image.
Image load_image_reduced(const std::filesystem::path& path, int shrink);

// A whole file's bytes.
struct FileContents {
    LargeBuffer<uint8_t> data;
    size_t size = 0;
    std::span<const uint8_t> view() const { return {data.get(), size}; }
};

// An image file read once, for several decodes from its bytes: its size,
// a reduced copy, a first look and the full picture, from any thread at once. Each throws
// like its namesake above; the constructor throws where the file cannot be
// read or holds no picture we take.
class EncodedImage {
public:
    explicit EncodedImage(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    Size size() const;                       // image_file_size
    Image decode() const;                    // load_image
    Image decode_reduced(int shrink) const;  // load_image_reduced
    // A progressive JPEG's first look (jpeg/first_scan.h) fitted to `fit`, a
    // size of the upright picture, as the Lanczos filter fits the picture
    // itself: what lies past the picture's edge in cut blocks is left out.
    // Upright and in sRGB as decode() gives them; nothing where the file has
    // no look to give. Throws like load_image where its header is refused
    // (the pixel limit, say) or applying its colour profile fails.
    std::optional<Image> decode_first_scan(Size fit) const;

private:
    std::filesystem::path path_;
    FileContents bytes_;
};

}  // namespace orvane
