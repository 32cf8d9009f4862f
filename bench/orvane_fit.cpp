// What the crop and placement dialogs do when they open: decode the image
// upright and make its Lanczos display copy within 900 x 600. The peer is
// peer_fit.py. Usage: orvane_fit IMAGE [OUT.png]
#include <cstdio>
#include <exception>

#include <vips/vips8>

#include "imaging/display_copy.h"
#include "imaging/png_writer.h"
#include "platform/base/paths.h"

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s IMAGE [OUT.png]\n", argv[0]);
        return 2;
    }
    try {
        const orvane::Image copy = orvane::load_display_copy(orvane::platform::path_from_utf8(argv[1]), 900, 600);
        if (argc == 3) orvane::save_png(copy, orvane::platform::path_from_utf8(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
