/*
 * A libjpeg source manager that copies nothing: `fill` points libjpeg's input buffer straight at
 * the next piece, and `skip` may cross several pieces.
 */
#include "imaging/jpeg/pieces_source.h"

#include <jerror.h>

namespace orvane::jpeg {
namespace {

// `pub` stays first, so that `info->src` can be cast back to the whole struct.
struct PiecesSource {
    jpeg_source_mgr pub;
    const std::span<const uint8_t>* next;
    const std::span<const uint8_t>* end;
};

void no_op(j_decompress_ptr) {}

// Empty pieces are passed over because libjpeg expects at least one byte after TRUE.
boolean fill(j_decompress_ptr info) {
    static const JOCTET eoi[] = {0xFF, JPEG_EOI};
    auto& src = *reinterpret_cast<PiecesSource*>(info->src);
    while (src.next != src.end && src.next->empty()) ++src.next;
    if (src.next == src.end) {
        // The error manager may jump away here; if it returns, libjpeg is fed an EOI marker.
        WARNMS(info, JWRN_JPEG_EOF);
        src.pub.next_input_byte = eoi;
        src.pub.bytes_in_buffer = sizeof eoi;
        return TRUE;
    }
    src.pub.next_input_byte = src.next->data();
    src.pub.bytes_in_buffer = src.next->size();
    ++src.next;
    return TRUE;
}

void skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& src = *info->src;
    if (count <= 0) return;
    // Skipping 10 bytes with 4 left takes those 4, fills, then moves 6 into the next piece.
    while (size_t(count) > src.bytes_in_buffer) {
        count -= long(src.bytes_in_buffer);
        fill(info);
    }
    src.next_input_byte += count;
    src.bytes_in_buffer -= size_t(count);
}

}  // namespace

void read_pieces(jpeg_decompress_struct& info, std::span<const std::span<const uint8_t>> pieces) {
    // Memory from the permanent pool lasts until the decompressor is destroyed.
    auto* src = static_cast<PiecesSource*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(PiecesSource)));
    src->pub.init_source = no_op;
    src->pub.fill_input_buffer = fill;
    src->pub.skip_input_data = skip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = no_op;
    src->pub.next_input_byte = nullptr;
    // An empty buffer makes the first read call `fill`.
    src->pub.bytes_in_buffer = 0;
    src->next = pieces.data();
    src->end = pieces.data() + pieces.size();
    info.src = &src->pub;
}

}  // namespace orvane::jpeg
