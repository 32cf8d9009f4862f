// The parts of the X copy of a photograph, each alone on one thread's
// clock (CPU time, all threads) and the wall: the Lanczos scaling to X's
// long side, whole and in the 256-row bands the copy makes it in, and its
// JPEG at quality 95 with the standard and with fitted Huffman tables, and
// the draft's JPEG at 90 made a band at a time.
// Usage: x_copy_parts PHOTO [runs, default 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>

#include "imaging/decode.h"
#include "imaging/jpeg_writer.h"
#include "imaging/kernels/resize.h"
#include "imaging/vips_start.h"

namespace {

template <class F>
void time_best(const char* what, int runs, F&& f) {
    double wall = 1e9, cpu = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto w0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        f();
        cpu = std::min(cpu, double(std::clock() - c0) / CLOCKS_PER_SEC);
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    std::printf("%-28s wall %6.1f ms  cpu %6.1f ms\n", what, wall * 1e3, cpu * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_copy_parts PHOTO [runs]\n");
        return 2;
    }
    if (!orvane::start_image_library(argv[0])) return 1;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const orvane::Image photo = orvane::load_image(argv[1]);
    const double f = 4096.0 / std::max(photo.width(), photo.height());
    const int w = int(photo.width() * f + 0.5), h = int(photo.height() * f + 0.5);
    std::printf("%d x %d -> %d x %d\n", photo.width(), photo.height(), w, h);
    orvane::Image scaled;
    time_best("scale whole", runs, [&] { scaled = orvane::resize_lanczos(photo, w, h); });
    time_best("scale in 256-row bands", runs, [&] {
        const orvane::LanczosRows rows({photo.width(), photo.height()}, w, h);
        orvane::Image band;
        for (int y = 0; y < h; y += 256) rows.make(photo, y, std::min(h, y + 256), band);
    });
    size_t bytes = 0;
    time_best("JPEG 95, standard tables", runs, [&] { bytes = orvane::encode_jpeg(scaled, {255, 255, 255}, 95, orvane::HuffmanTables::standard).size(); });
    std::printf("%-28s %zu bytes\n", "", bytes);
    time_best("JPEG 90 in 256-row bands", runs, [&] {
        orvane::JpegEncoder encoder({w, h}, {255, 255, 255}, 90, orvane::HuffmanTables::standard);
        for (int y = 0; y < h; y += 256) encoder.add(scaled, y, std::min(256, h - y));
        bytes = encoder.finish().size();
    });
    std::printf("%-28s %zu bytes\n", "", bytes);
    time_best("JPEG 95, fitted tables", runs, [&] { bytes = orvane::encode_jpeg(scaled, {255, 255, 255}, 95, orvane::HuffmanTables::fitted).size(); });
    std::printf("%-28s %zu bytes\n", "", bytes);
    return 0;
}
