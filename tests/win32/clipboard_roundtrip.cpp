// Built with mingw-w64 and run under wine by scripts/check-win32.sh: copies
// the three payloads through the Win32 clipboard code and reads each back
// with the plain Win32 calls. Exit code 0 when every format came back whole.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/gui/clipboard.h"

namespace {

// A 1x1 bitmap header of `header_size` bytes followed by one pixel.
std::string bitmap(uint32_t header_size, uint16_t bits, const std::string& pixel) {
    std::string out(header_size, '\0');
    const uint32_t fields[] = {header_size, 1, 1};
    memcpy(out.data(), fields, sizeof fields);
    const uint16_t planes_bits[] = {1, bits};
    memcpy(out.data() + 12, planes_bits, sizeof planes_bits);
    return out + pixel;
}

std::string read_format(UINT format) {
    HANDLE block = GetClipboardData(format);
    if (!block) return "(none)";
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string out(bytes, GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

bool same(const char* what, const std::string& got, const std::string& want) {
    if (got == want) return true;
    std::printf("%s: %zu bytes back, %zu expected\n", what, got.size(), want.size());
    return false;
}

// Something already on the clipboard, which the copy must replace.
bool put_text_first() {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(text), L"x", 4);
    GlobalUnlock(text);
    const bool put = SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
    return put;
}

}  // namespace

// Bytes in a block of their own, which the clipboard takes over as it is.
orvane::PayloadBytes own_block(const std::string& bytes) {
    orvane::PayloadBytes block = orvane::PayloadBytes::allocate(bytes.size());
    memcpy(block.data_to_fill(), bytes.data(), bytes.size());
    return block;
}

int main() {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-not-really", 28);
    const std::string dibv5 = bitmap(124, 32, std::string("\x01\x02\x03\x80", 4));
    const std::string dib = bitmap(40, 24, std::string("\x04\x05\x06\0", 4));
    // The PNG is copied into a block; both bitmaps go in their own blocks.
    orvane::ClipboardPayloads payloads{png, own_block(dibv5), own_block(dib)};
    if (!put_text_first()) {
        std::puts("the clipboard took no text to begin with");
        return 1;
    }
    try {
        orvane::platform::copy_payloads_to_clipboard(std::move(payloads));
    } catch (const std::exception& e) {
        std::printf("copy failed: %s\n", e.what());
        return 1;
    }
    if (!OpenClipboard(nullptr)) {
        std::puts("the clipboard cannot be opened to read back");
        return 1;
    }
    const UINT png_format = RegisterClipboardFormatA("PNG");
    bool ok = same("PNG", read_format(png_format), png);
    ok &= same("CF_DIBV5", read_format(CF_DIBV5), dibv5);
    ok &= same("CF_DIB", read_format(CF_DIB), dib);
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        std::puts("the text put there before is still on the clipboard");
        ok = false;
    }
    CloseClipboard();
    std::puts(ok ? "Win32 clipboard: all three payloads read back whole" : "Win32 clipboard: payloads differ");
    return ok ? 0 : 1;
}
