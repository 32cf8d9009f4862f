/*
 * Encodes rows of pixels as a JPEG with libjpeg, which writes straight into a growing ByteBlocks.
 * The constructor starts the compression, add feeds it the next rows in bands, and finish closes
 * the stream and moves the bytes out, so the calls must come in that order. Errors inside libjpeg
 * jump back to the method that called it, which turns them into an exception; add and finish set
 * the jump point anew, because one set by a call that has returned is dead.
 */
#include "imaging/jpeg_writer.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <memory>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
// jerror.h needs jpeglib.h before it
#include <jerror.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: rows are handed over as RGBX"
#endif

#include "imaging/jpeg/errors.h"

namespace orvane {
namespace {

// The file grows in blocks that libjpeg writes into directly.
struct Destination {
    // Must stay the first member: destination() casts libjpeg's pointer to it back to the whole
    // struct.
    jpeg_destination_mgr manager;
    ByteBlocks bytes;
    std::span<char> room;
};

Destination& destination(j_compress_ptr info) { return *reinterpret_cast<Destination*>(info->dest); }

// An exception must not pass through libjpeg's C frames, so running out of memory becomes a return
// value.
bool take_room(Destination& to) {
    try {
        to.room = to.bytes.room();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// libjpeg's error exit jumps, so it is taken outside any C++ handler.
void next_room(j_compress_ptr info) {
    Destination& to = destination(info);
    if (!take_room(to)) ERREXIT(info, JERR_OUT_OF_MEMORY);
    to.manager.next_output_byte = reinterpret_cast<JOCTET*>(to.room.data());
    to.manager.free_in_buffer = to.room.size();
}

// libjpeg asks for more only once the room it had is full.
boolean more_bytes(j_compress_ptr info) {
    Destination& to = destination(info);
    // The whole block is counted, as libjpeg need not have brought free_in_buffer up to date at
    // this call.
    to.bytes.wrote(to.room.size());
    next_room(info);
    return TRUE;
}

// The last block is seldom full: of 4096 bytes with 96 still free, 4000 are counted.
void end_bytes(j_compress_ptr info) {
    Destination& to = destination(info);
    to.bytes.wrote(to.room.size() - to.manager.free_in_buffer);
}

// One JPEG being made, its errors reported through the encoder's.
struct Compressor {
    jpeg_compress_struct info{};
    Destination to{};

    explicit Compressor(jpeg::Errors& errors) {
        // err comes first because jpeg_create_compress reports through it; dest comes after,
        // because that call clears the struct.
        info.err = &errors.manager;
        jpeg_create_compress(&info);
        to.manager.init_destination = next_room;
        to.manager.empty_output_buffer = more_bytes;
        to.manager.term_destination = end_bytes;
        info.dest = &to.manager;
    }
    ~Compressor() { jpeg_destroy_compress(&info); }
    // info.dest points at this object's own manager, so a copy would write through the original.
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Rows go to libjpeg as RGBX, the fourth byte unread: an opaque row is
// handed over where it is, and only a row with transparency is laid on the
// background, into a band of its own.
constexpr int BAND_ROWS = 16;

void set_up(jpeg_compress_struct& info, Size size, int quality, HuffmanTables tables) {
    info.image_width = JDIMENSION(size.width);
    info.image_height = JDIMENSION(size.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    // Reads in_color_space, so that is set before; it also chooses the sampling factors and tables
    // that the lines below replace.
    jpeg_set_defaults(&info);
    // TRUE holds the quantisation steps to the 255 that baseline allows: at quality 1 a step of 16
    // scales to 800 and becomes 255.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    info.optimize_coding = tables == HuffmanTables::fitted;
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
}

// Called where setjmp has returned a second time: libjpeg's frames are gone by then, so throwing
// is allowed.
[[noreturn]] void fail(const jpeg::Errors& errors) {
    throw std::runtime_error(std::string("JPEG を作れません: ") + errors.message);
}

}  // namespace

struct JpegEncoder::State {
    // Declared before jpeg so that it is destroyed after it: the Compressor's info.err points in
    // here.
    jpeg::Errors errors;
    std::unique_ptr<Compressor> jpeg;
    Size size;
    int next_row = 0;
    Rgb background;
    std::vector<uint8_t> band;
    std::array<JSAMPROW, BAND_ROWS> rows{};
};

JpegEncoder::JpegEncoder(Size size, Rgb background, int quality, HuffmanTables tables)
    : state_(std::make_unique<State>()) {
    if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("empty image");
    State& s = *state_;
    jpeg::jumping_errors(s.errors);
    s.size = size;
    s.background = background;
    const size_t row_bytes = size_t(size.width) * 4;
    // For a picture 1000 pixels wide this is 1000 x 4 x 16 = 64,000 bytes, whatever its height.
    s.band.resize(row_bytes * BAND_ROWS);
    s.jpeg = std::make_unique<Compressor>(s.errors);
    if (setjmp(s.errors.back)) fail(s.errors);
    set_up(s.jpeg->info, size, quality, tables);
    jpeg_start_compress(&s.jpeg->info, TRUE);
}

JpegEncoder::~JpegEncoder() = default;

void JpegEncoder::add(const Image& from, int first, int count) {
    State& s = *state_;
    // Written as a subtraction so that first + count cannot overflow before it has been checked.
    const bool within = first >= 0 && count >= 0 && count <= from.height() - first;
    if (from.width() != s.size.width || !within || count > s.size.height - s.next_row)
        throw std::invalid_argument("JPEG の行が合いません");
    if (setjmp(s.errors.back)) fail(s.errors);
    // 40 rows go over as 16, 16 and 8.
    for (int y = first; y < first + count; y += BAND_ROWS) {
        const int n = std::min(BAND_ROWS, first + count - y);
        for (int i = 0; i < n; ++i) {
            const uint8_t* row = from.row(y + i);
            if (opaque_row(row, from.width())) {
                s.rows[size_t(i)] = const_cast<uint8_t*>(row);  // libjpeg only reads its input
                continue;
            }
            s.rows[size_t(i)] = s.band.data() + size_t(i) * size_t(from.width()) * 4;
            flatten_row(row, from.width(), s.background, s.rows[size_t(i)]);
        }
        // The returned row count can be ignored: more_bytes never asks libjpeg to suspend, so all
        // n rows are taken, and the band is free for the next turn.
        jpeg_write_scanlines(&s.jpeg->info, s.rows.data(), JDIMENSION(n));
    }
    // Reached only when libjpeg took every row; after an error the count stays behind, and finish
    // refuses the picture.
    s.next_row += count;
}

ByteBlocks JpegEncoder::finish() {
    State& s = *state_;
    if (s.next_row < s.size.height) throw std::logic_error("JPEG の行が足りません");
    if (setjmp(s.errors.back)) fail(s.errors);
    // Calls end_bytes, which counts the last block, so the bytes are complete only after this.
    jpeg_finish_compress(&s.jpeg->info);
    return std::move(s.jpeg->to.bytes);
}

std::string encode_jpeg(const Image& img, Rgb background, int quality, HuffmanTables tables) {
    if (img.empty()) throw std::invalid_argument("empty image");
    JpegEncoder encoder({img.width(), img.height()}, background, quality, tables);
    encoder.add(img, 0, img.height());
    return encoder.finish().joined();
}

}  // namespace orvane
