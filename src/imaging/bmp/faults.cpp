/*
 * Turns a Fault and its details into the Japanese message shown to the user: words() picks the
 * sentence and text_of() fills in the details and adds the frame around it.
 */
#include "imaging/bmp/faults.h"

#include <string_view>

namespace orvane::bmp {
namespace {

// The details passed to text_of() must match the {0} and {1} here in number and order. Without a
// default case, compilers can warn when a new Fault has no sentence.
std::string_view words(Fault fault) {
    switch (fault) {
        case Fault::no_signature: return "BMP の署名がありません";
        case Fault::truncated: return "ファイルが途中で切れています";
        case Fault::header_size: return "情報ヘッダーの長さ {0} バイトは不正です";
        case Fault::bad_size: return "画像の大きさ {0} x {1} は不正です";
        case Fault::bad_depth: return "ビット深度 {0} は不正です";
        case Fault::unsupported_compression: return "この BMP の圧縮方式 {0} には対応していません";
        case Fault::compression_depth: return "圧縮方式 {0} にビット深度 {1} はありません";
        case Fault::bad_masks: return "色のビットマスクが不正です";
        case Fault::bad_offset: return "画素データの位置 {0} は不正です";
        case Fault::palette_missing: return "パレット画像にパレットがありません";
        case Fault::compressed_top_down: return "上から下へ並ぶ画像は圧縮できません";
    }
    return {};
}

}  // namespace

std::string text_of(Fault fault, std::initializer_list<std::string> details) {
    // A file we do not read is not a broken one.
    if (fault == Fault::unsupported_compression) return fill_in(words(fault), details);
    return "BMP の形式が正しくありません（" + fill_in(words(fault), details) + "）";
}

}  // namespace orvane::bmp
