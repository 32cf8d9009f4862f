#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {

// The coefficients of one picture, held here instead of by libjpeg, so that
// decompressors reading different scans of the same file fill the same
// blocks: no copy of them is made, nor a second set kept while it is. Two
// of them may decode at once when their scans write different coefficients
// of each block (a DC scan coefficient 0, an AC scan those from 1), as the
// scans of jpeg/scan_split.h do.
//
// Each decompressor asks for one array per component, in the component
// order; the first to ask makes it (zeroed, the start of a progressive
// decode), the others get that one and must ask for the same size (a
// mismatch ends the decode as an error). The store must outlive the
// decompressors it serves.
class SharedCoefficients {
public:
    SharedCoefficients();
    SharedCoefficients(const SharedCoefficients&) = delete;
    SharedCoefficients& operator=(const SharedCoefficients&) = delete;
    ~SharedCoefficients();

    // Makes `d` keep its coefficients here; call before its header is read
    // (from any thread).
    void serve(Decompressor& d);

    // The rows of blocks of component `component`'s array, made on first
    // need as for a decompressor asking for that size: for a decoder of our
    // own that fills blocks beside them. Null where a decompressor would
    // get an error.
    JBLOCKROW* block_rows(int component, JDIMENSION blocks_per_row, JDIMENSION rows);

    // Gives back the memory of the blocks whose rows `info`'s output has
    // passed (where the system allows it): a decode without block
    // smoothing reads them no more, and the picture's rows take their
    // place. Only once the other decompressors are done.
    void let_go_of_output(const jpeg_decompress_struct& info);

private:
    struct Array;
    struct Client;

    // The component's array, made on first need; null when out of memory or
    // asked for in another size.
    Array* array_for(int component, JDIMENSION blocks_per_row, JDIMENSION rows);
    static jvirt_barray_ptr request(j_common_ptr info, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                                    JDIMENSION rows, JDIMENSION max_access);
    static JBLOCKARRAY access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start_row, JDIMENSION rows,
                              boolean writable);

    std::mutex lock_;  // the decompressors are served and ask for arrays from their own threads
    std::array<std::unique_ptr<Array>, MAX_COMPONENTS> arrays_;
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace orvane::jpeg
