/*
 * Builds the Japanese message for each kind of malformed PNG: words() picks the sentence for the
 * fault, then text_of() fills in the caller's details and wraps it in one common phrase.
 */
#include "imaging/png/faults.h"

#include <string_view>

namespace orvane::png {
namespace {

// The views point at string literals, so they outlive the call. Placeholders must follow the order
// of the details given in faults.h.
std::string_view words(Fault fault) {
    switch (fault) {
        case Fault::no_signature: return "PNG の署名がありません";
        case Fault::truncated: return "ファイルが途中で切れています";
        case Fault::chunk_length: return "チャンクの長さ {0} は不正です";
        case Fault::chunk_name: return "チャンクの名前が不正です";
        case Fault::header_not_first: return "最初のチャンクが IHDR ではありません";
        case Fault::header_twice: return "IHDR が二つあります";
        case Fault::header_length: return "IHDR の長さが {0} バイトです";
        case Fault::bad_size: return "画像の大きさ {0} x {1} は不正です";
        case Fault::bad_colour_type: return "色の種類 {0} は不正です";
        case Fault::bad_depth: return "色の種類 {0} にビット深度 {1} はありません";
        case Fault::bad_methods: return "圧縮方式またはフィルタ方式が不正です";
        case Fault::bad_interlace: return "インターレース方式が不正です";
        case Fault::bad_crc: return "{0} の CRC が一致しません";
        case Fault::unknown_critical: return "未知の必須チャンク {0} があります";
        case Fault::palette_twice: return "PLTE が二つあります";
        case Fault::palette_length: return "PLTE の長さが不正です";
        case Fault::palette_missing: return "パレット画像に PLTE がありません";
        case Fault::data_apart: return "IDAT が続いていません";
        case Fault::no_data: return "画像データ（IDAT）がありません";
        case Fault::data_short: return "画像データが途中で切れています";
        case Fault::data_broken: return "画像データが壊れています";
        case Fault::bad_filter: return "行フィルタの種類が不正です";
    }
    // Reached only by a value outside the enumerators, since each has a case above.
    return {};
}

}  // namespace

// For bad_depth, details "3" and "16" go into {0} and {1}, in that order.
std::string text_of(Fault fault, std::initializer_list<std::string> details) {
    return "PNG の形式が正しくありません（" + fill_in(words(fault), details) + "）";
}

}  // namespace orvane::png
