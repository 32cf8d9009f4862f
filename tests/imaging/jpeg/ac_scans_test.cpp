// Our decoder of AC scans beside libjpeg reading the same stream: the same
// coefficients, and a refusal wherever the data is amiss.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <jerror.h>

#include "imaging/jpeg/ac_scans.h"
#include "imaging/jpeg/pieces_source.h"
#include "imaging/jpeg/scan_split.h"
#include "support/codec_fixtures.h"
#include "support/image_fixtures.h"
#include "support/libjpeg_fixtures.h"

namespace orvane {
namespace {

using Scans = std::vector<jpeg_scan_info>;

// The span only borrows the string's bytes, so the string must outlive it.
std::span<const uint8_t> span_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The chroma's AC refined twice: corrections of bits above the lowest.
const Scans chroma_refined_twice{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 2},
                                 {1, {2}, 1, 63, 0, 2},       {1, {1}, 1, 63, 2, 1}, {1, {2}, 1, 63, 2, 1},
                                 {1, {1}, 1, 63, 1, 0},       {1, {2}, 1, 63, 1, 0}};
// The luma's AC unshifted (values too large for the table's quick path),
// each band first-scanned once.
const Scans precise_bands{{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0},  {1, {0}, 3, 20, 0, 0},
                          {1, {0}, 21, 63, 0, 0},     {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};

// libjpeg gives this warning for AC scans without a DC scan before them, and for refinements whose
// first scan it has not seen. Streams holding only part of a picture's scans run into both, as
// each decompressor starts with no record of the others.
bool progression_warning(const jpeg_error_mgr& e) { return e.msg_code == JWRN_BOGUS_PROGRESSION; }

bool read_coefficients(jpeg::Decompressor& d, const jpeg::Pieces& stream) {
    // An error in libjpeg jumps back here and makes the call return false. The jump runs no
    // destructors, so no local object that needs one may be created after this line.
    if (setjmp(d.errors.back)) return false;
    jpeg::read_pieces(d.info, stream);
    jpeg_read_header(&d.info, TRUE);
    jpeg_read_coefficients(&d.info);
    return true;
}

// The size of one component in blocks, padded to whole sampling units, and its coefficients, 64 to
// a block, row after row.
struct Blocks {
    JDIMENSION per_row = 0, rows = 0;
    std::vector<JCOEF> coefficients;
};

using Streams = std::vector<const jpeg::Pieces*>;

std::vector<JCOEF> all_blocks(jpeg::SharedCoefficients& store, int c, const Blocks& size) {
    std::vector<JCOEF> out;
    JBLOCKROW* rows = store.block_rows(c, size.per_row, size.rows);
    // The blocks of one row lie side by side, so a row is copied in one go; the rows themselves
    // are reached through their own pointers.
    for (JDIMENSION y = 0; y < size.rows; ++y) out.insert(out.end(), rows[y][0], rows[y][0] + size_t(size.per_row) * DCTSIZE2);
    return out;
}

// Every component's coefficients as libjpeg reads the streams one after the
// other into one store, or as our decoder does into arrays of the sizes
// libjpeg used.
std::vector<Blocks> by_libjpeg(const Streams& streams) {
    // The store outlives the decompressors, so a refinement finds the coefficients that an earlier
    // stream left there.
    jpeg::SharedCoefficients store;
    std::vector<Blocks> out;
    for (const jpeg::Pieces* stream : streams) {
        jpeg::Decompressor d{progression_warning};
        store.serve(d);
        EXPECT_TRUE(read_coefficients(d, *stream));
        // The streams describe the same picture, so the sizes are taken from the first one only.
        if (!out.empty()) continue;
        for (int c = 0; c < d.info.num_components; ++c) {
            const jpeg_component_info& comp = d.info.comp_info[c];
            // libjpeg lays out its arrays in whole sampling units. A luma 803 pixels wide has 101
            // blocks to a row, and 102 with a sampling factor of 2.
            const auto round_up = [](JDIMENSION n, int m) { return (n + JDIMENSION(m) - 1) / JDIMENSION(m) * JDIMENSION(m); };
            out.push_back({round_up(comp.width_in_blocks, comp.h_samp_factor), round_up(comp.height_in_blocks, comp.v_samp_factor), {}});
        }
    }
    // Copied only now, because later streams still change the coefficients.
    for (size_t c = 0; c < out.size(); ++c) out[c].coefficients = all_blocks(store, int(c), out[c]);
    return out;
}

std::optional<std::vector<Blocks>> by_us(const Streams& streams, const std::vector<Blocks>& sizes) {
    jpeg::SharedCoefficients store;
    for (const jpeg::Pieces* stream : streams)
        if (!jpeg::decode_ac_scans(*stream, store)) return std::nullopt;
    // The copy is made for the sizes; the expected coefficients that come with it are replaced
    // component by component.
    std::vector<Blocks> out = sizes;
    for (size_t c = 0; c < out.size(); ++c) out[c].coefficients = all_blocks(store, int(c), out[c]);
    return out;
}

// The same with each of the luma's refinements on a thread of its own,
// started before the scans they refine (the last first), so that each
// follows right behind them.
std::optional<std::vector<Blocks>> by_us_refining_behind(const jpeg::ScanSplit& split, const std::vector<Blocks>& sizes) {
    jpeg::SharedCoefficients store;
    const size_t refinements = split.luma_refinements.size();
    const std::vector<const jpeg::Pieces*> firsts = {&split.luma_low, &split.luma_detail};
    // Counts all writers of the luma, the refinements and the two first scans. Each of them must
    // report its end once.
    jpeg::ScansPassed luma_in(int(refinements + firsts.size()));
    // Not a vector of bool, whose elements share bytes: the threads write neighbouring elements at
    // the same time.
    std::vector<char> refined(refinements);
    bool read = jpeg::decode_ac_scans(split.chroma, store);
    {
        // The threads join at the end of this block, before their results are read and before the
        // store they write to is used further.
        std::vector<std::jthread> behind;
        for (size_t i = refinements; i-- > 0;)
            behind.emplace_back([&, i] {
                refined[i] = jpeg::decode_ac_scans(split.luma_refinements[i], store, &luma_in);
                // The end is reported after a failure as well, along with the outcome, so that the
                // count of writers comes out right.
                luma_in.writer_ended(refined[i]);
            });
        for (const jpeg::Pieces* stream : firsts) {
            const bool first_read = jpeg::decode_ac_scans(*stream, store, &luma_in);
            luma_in.writer_ended(first_read);
            // The decoding stands before the test of read, so the second stream is decoded and
            // reported even when the first was refused.
            read = first_read && read;
        }
    }
    if (!read || std::count(refined.begin(), refined.end(), 0) > 0) return std::nullopt;
    std::vector<Blocks> out = sizes;
    for (size_t c = 0; c < out.size(); ++c) out[c].coefficients = all_blocks(store, int(c), out[c]);
    return out;
}

TEST(AcScans, TheSameCoefficientsAsLibjpeg) {
    struct Case {
        const char* name;
        int w, h;
        testing::ProgressiveJpeg how;
    };
    const Case cases[] = {
        {"libjpeg's script, 4:2:0", 640, 480, {}},
        {"cut blocks", 803, 597, {}},
        {"4:4:4", 250, 333, {.luma_h = 1, .luma_v = 1}},
        {"grey", 321, 241, {.grey = true, .luma_h = 1, .luma_v = 1}},
        {"restart intervals", 500, 370, {.restart_rows = 1}},
        {"precise bands, quality 98", 404, 303, {.quality = 98, .scans = precise_bands}},
        {"chroma refined twice", 333, 222, {.scans = chroma_refined_twice}},
    };
    for (const Case& c : cases) {
        // Kept in a variable of its own, as the split is given only a view of these bytes.
        const std::string bytes = testing::progressive_jpeg(testing::photo_like(c.w, c.h), c.how);
        const std::optional<jpeg::ScanSplit> split = jpeg::split_scans(span_of(bytes));
        ASSERT_TRUE(split) << c.name;
        // In the order they are read: the first scans before the refinements.
        Streams streams;
        // A stream may be empty, as for a picture without chroma, and libjpeg could not read a
        // header from it.
        for (const jpeg::Pieces* stream : {&split->chroma, &split->luma_low, &split->luma_detail})
            if (!stream->empty()) streams.push_back(stream);
        // Pointers into the split are stored, so it must stay alive and unchanged until both
        // decoders are done.
        for (const jpeg::Pieces& refinement : split->luma_refinements) streams.push_back(&refinement);
        ASSERT_FALSE(streams.empty()) << c.name;
        // The reference also supplies the array sizes for our decoder, so both sides are read out
        // in the same layout.
        const std::vector<Blocks> want = by_libjpeg(streams);
        for (const bool behind : {false, true}) {
            const std::optional<std::vector<Blocks>> got = behind ? by_us_refining_behind(*split, want) : by_us(streams, want);
            ASSERT_TRUE(got) << c.name << (behind ? ", refining behind" : "");
            for (size_t comp = 0; comp < want.size(); ++comp)
                EXPECT_TRUE(got->at(comp).coefficients == want[comp].coefficients)
                    << c.name << (behind ? ", refining behind" : "") << ", component " << comp;
        }
    }
}

// Where libjpeg would warn of the data, or resynchronise, we refuse it.
TEST(AcScans, DamagedDataIsRefused) {
    const std::string whole = testing::progressive_jpeg(testing::photo_like(500, 370), {.restart_rows = 1});
    const std::vector<size_t> scans = testing::scan_starts(whole);
    // The indexes 4 and 7 below count on this script of ten scans: the first must land in the
    // luma's detail and the second in the chroma.
    ASSERT_EQ(scans.size(), 10u);
    // A plain char may be signed, and 0xFF would then compare as -1.
    const auto byte = [&](size_t at) { return uint8_t(whole[at]); };
    // Skips the two marker bytes and the header, whose big-endian length includes its own two
    // bytes: a length of 8 puts the data 10 bytes after the scan's start.
    const auto data_of = [&](size_t scan) { return scan + 2 + (size_t(byte(scan + 2)) << 8 | byte(scan + 3)); };
    // Where a scan's data ends: at the first marker but a restart.
    const auto end_of = [&](size_t data) {
        while (!(byte(data) == 0xFF && byte(data + 1) != 0 && (byte(data + 1) & 0xF8) != 0xD0)) ++data;
        // FF 00 is a data byte of FF with its stuffing, and FF D0 to FF D7 are restarts, so the
        // search passes over both.
        return data;
    };
    const size_t data = data_of(scans[4]), data_end = end_of(data);
    std::vector<size_t> restarts;
    for (size_t at = data; at < data_end; ++at)
        if (byte(at) == 0xFF && (byte(at + 1) & 0xF8) == 0xD0) restarts.push_back(at);
    ASSERT_GE(restarts.size(), 3u);
    const auto changed = [&](size_t at, size_t remove, const std::string& insert) {
        std::string bytes = whole;
        // replace returns a reference to the local string, but the lambda's deduced return type is
        // a plain string, so a copy is handed out.
        return bytes.replace(at, remove, insert);
    };
    const size_t refined = data_of(scans[7]), refined_end = end_of(refined);
    struct Case {
        const char* name;
        std::string bytes;
        // Names the stream of the split that the damage falls into, the only one decoded for the
        // case.
        jpeg::Pieces jpeg::ScanSplit::*stream;
    };
    // The cuts drop the second half of the first restart interval, or of the whole refinement, and
    // go on at the next marker. The restart out of turn keeps its place and changes its number to
    // 5, while the missing one loses both its bytes.
    const Case cases[] = {
        {"cut short, the markers after it kept", whole.substr(0, (data + restarts[0]) / 2) + whole.substr(restarts[0]),
         &jpeg::ScanSplit::luma_detail},
        {"a restart out of turn", changed(restarts[1] + 1, 1, std::string(1, char(0xD0 + 5))), &jpeg::ScanSplit::luma_detail},
        {"a restart missing", changed(restarts[1], 2, ""), &jpeg::ScanSplit::luma_detail},
        {"bytes after the data", changed(data_end, 0, std::string("\x12\x34", 2)), &jpeg::ScanSplit::luma_detail},
        {"a refinement cut short", whole.substr(0, (refined + refined_end) / 2) + whole.substr(refined_end),
         &jpeg::ScanSplit::chroma},
    };
    for (const Case& c : cases) {
        const std::optional<jpeg::ScanSplit> split = jpeg::split_scans(span_of(c.bytes));
        // The split itself must still succeed and the stream hold data; otherwise the refusal
        // below would say nothing about the decoder.
        ASSERT_TRUE(split && !((*split).*c.stream).empty()) << c.name;
        // A fresh store for each case, so that no coefficients carry over from the one before.
        jpeg::SharedCoefficients store;
        EXPECT_FALSE(jpeg::decode_ac_scans((*split).*c.stream, store)) << c.name;
    }
}

}  // namespace
}  // namespace orvane
