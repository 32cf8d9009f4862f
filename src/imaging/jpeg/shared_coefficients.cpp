/*
 * Lets several decompressors fill one set of coefficient arrays by taking the place of libjpeg's
 * virtual array callbacks. serve() hooks a decompressor up and leaves a Client in client_data;
 * request then counts that client's calls to know which component is meant, and access turns the
 * handle it got back into row pointers. The lock covers enrolling clients and making arrays, not
 * the blocks, which are read and written through plain pointers without it.
 */
#include "imaging/jpeg/shared_coefficients.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <jerror.h>

#include "imaging/pixel_memory.h"

namespace orvane::jpeg {

namespace {
struct Free {
    // The blocks come from calloc, so they must go back through free and not delete[].
    void operator()(JBLOCK* b) const { std::free(b); }
};
}  // namespace

struct SharedCoefficients::Array {
    JDIMENSION blocks_per_row = 0, rows = 0;
    std::unique_ptr<JBLOCK[], Free> blocks;  // calloc's zeros: fresh pages cost nothing until decoded into
    std::vector<JBLOCKROW> row_starts;
};

struct SharedCoefficients::Client {
    SharedCoefficients* store = nullptr;
    int next_component = 0;
};

// Defined here, where Array and Client are complete types, as the unique_ptrs that hold them need.
SharedCoefficients::SharedCoefficients() = default;
SharedCoefficients::~SharedCoefficients() = default;

void SharedCoefficients::serve(Decompressor& d) {
    std::lock_guard hold(lock_);
    // Each Client has its own allocation, so client_data stays valid when the vector grows.
    clients_.push_back(std::make_unique<Client>(Client{this}));
    d.info.client_data = clients_.back().get();
    d.info.mem->request_virt_barray = request;
    d.info.mem->access_virt_barray = access;
}

SharedCoefficients::Array* SharedCoefficients::array_for(int component, JDIMENSION blocks_per_row, JDIMENSION rows) {
    std::lock_guard hold(lock_);
    std::unique_ptr<Array>& a = arrays_[size_t(component)];
    if (!a) try {
        auto made = std::make_unique<Array>();
        const size_t count = size_t(blocks_per_row) * rows;
        made->blocks.reset(static_cast<JBLOCK*>(std::calloc(count, sizeof(JBLOCK))));
        if (!made->blocks) return nullptr;
        made->blocks_per_row = blocks_per_row;
        made->rows = rows;
        made->row_starts.resize(rows);
        for (JDIMENSION y = 0; y < rows; ++y) made->row_starts[y] = made->blocks.get() + size_t(y) * blocks_per_row;
        // Stored only once whole: a failure above leaves the slot empty, and a later call tries
        // again.
        a = std::move(made);
    } catch (const std::bad_alloc&) {  // must not cross libjpeg's frames
        return nullptr;
    }
    return a->blocks_per_row == blocks_per_row && a->rows == rows ? a.get() : nullptr;
}

JBLOCKROW* SharedCoefficients::block_rows(int component, JDIMENSION blocks_per_row, JDIMENSION rows) {
    if (component < 0 || component >= MAX_COMPONENTS) return nullptr;
    Array* a = array_for(component, blocks_per_row, rows);
    return a ? a->row_starts.data() : nullptr;
}

void SharedCoefficients::let_go_of_output(const jpeg_decompress_struct& info) {
    for (int c = 0; c < info.num_components; ++c) {
        Array* a = arrays_[size_t(c)].get();
        if (!a) continue;
        // At output_iMCU_row 5 with v_samp_factor 2, block rows 0 to 9 are done.
        const JDIMENSION done = std::min(a->rows, info.output_iMCU_row * JDIMENSION(info.comp_info[c].v_samp_factor));
        release_pages(a->blocks.get(), size_t(done) * a->blocks_per_row * sizeof(JBLOCK));
    }
}

// libjpeg's errors jump: nothing with a destructor may be alive where they are raised.
jvirt_barray_ptr SharedCoefficients::request(j_common_ptr info, int, boolean, JDIMENSION blocks_per_row,
                                             JDIMENSION rows, JDIMENSION) {
    Client& client = *static_cast<Client*>(info->client_data);
    // array_for indexes arrays_ unchecked, so the bound is tested first.
    if (client.next_component >= MAX_COMPONENTS) ERREXIT(info, JERR_COMPONENT_COUNT);
    Array* a = client.store->array_for(client.next_component++, blocks_per_row, rows);
    // Raised here because a jump out of array_for would skip its lock_guard and leave the lock
    // held.
    if (!a) ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    return reinterpret_cast<jvirt_barray_ptr>(a);
}

JBLOCKARRAY SharedCoefficients::access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start_row,
                                       JDIMENSION rows, boolean) {
    Array& a = *reinterpret_cast<Array*>(array);
    if (start_row + rows > a.rows) ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    return a.row_starts.data() + start_row;
}

}  // namespace orvane::jpeg
