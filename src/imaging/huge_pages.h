#pragma once

#include <cstddef>

namespace orvane {

// Asks the system to back a large, not yet touched pixel buffer with huge
// pages. First touching a 70 MB photograph in 4 KB pages costs hundreds of
// milliseconds on virtual machines, and column-wise passes miss the TLB on
// every row; huge pages remove both. Does nothing for small buffers or where
// the system has no such advice.
void advise_huge_pages(void* buffer, size_t bytes);

}  // namespace orvane
