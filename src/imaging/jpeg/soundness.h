#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvane::jpeg {

// What libjpeg found wrong with a file's data.
struct Damage {
    bool truncated = false;  // the file ends before its data does
    std::string detail;      // libjpeg's own words
};

// libjpeg's verdict on a whole JPEG file: its header, every scan's
// entropy-coded data and the markers up to EOI, read as a decode reads
// them but without making a single row. Nothing where libjpeg reads it all
// without an error or a warning but the harmless ones (harmless_warning).
// libvips' loader lets libjpeg's warnings through, and libjpeg guesses its
// way past damaged data (grey or blocky bands, the rows of one restart
// interval in another's place); this is the check that refuses such a
// file before its guess is taken for the picture. A sequential file is
// read in the memory of one row of blocks; a progressive one holds its
// coefficients while it is read. Never throws but std::bad_alloc.
std::optional<Damage> find_damage(std::span<const uint8_t> file);

}  // namespace orvane::jpeg
