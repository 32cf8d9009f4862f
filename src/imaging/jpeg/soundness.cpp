#include "imaging/jpeg/soundness.h"

#include <jerror.h>

#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {
namespace {

// A sequential scan only writes its coefficients, never reads them back:
// every row of blocks can go to the same few rows, that nothing reads.
jvirt_barray_ptr request_scratch(j_common_ptr info, int, boolean, JDIMENSION blocks_per_row, JDIMENSION,
                                 JDIMENSION max_access) {
    return reinterpret_cast<jvirt_barray_ptr>((*info->mem->alloc_barray)(info, JPOOL_IMAGE, blocks_per_row, max_access));
}

JBLOCKARRAY access_scratch(j_common_ptr, jvirt_barray_ptr array, JDIMENSION, JDIMENSION, boolean) {
    return reinterpret_cast<JBLOCKARRAY>(array);
}

// True where libjpeg read the file to EOI; false where it stopped.
bool read_through(Decompressor& d, std::span<const uint8_t> file) {
    jpeg_decompress_struct& info = d.info;
    if (setjmp(d.errors.back)) return false;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (!info.progressive_mode) {
        info.mem->request_virt_barray = request_scratch;
        info.mem->access_virt_barray = access_scratch;
    }
    jpeg_read_coefficients(&info);  // every scan, up to EOI
    return true;
}

}  // namespace

std::optional<Damage> find_damage(std::span<const uint8_t> file) {
    Decompressor d(harmless_warning);
    if (read_through(d, file)) return std::nullopt;
    return Damage{d.errors.manager.msg_code == JWRN_JPEG_EOF || d.errors.manager.msg_code == JERR_INPUT_EOF,
                  d.errors.message};
}

}  // namespace orvane::jpeg
