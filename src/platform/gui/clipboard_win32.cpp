// Win32 only; plain Win32 calls so that it also builds without Qt.
#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/gui/clipboard.h"

namespace orvane::platform {
namespace {

std::string last_error_text() {
    const DWORD err = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(err);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
}

// A movable global block holding a copy of `bytes`; null when there is no memory.
HGLOBAL global_copy(const PayloadBytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* dst = GlobalLock(block);
    if (!dst) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(dst, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Hands `bytes` to the clipboard, which owns the block afterwards: the
// payload's own block when it is one, so that a large picture is not copied
// on the GUI thread, otherwise a copy.
bool set_data(UINT format, PayloadBytes& bytes) {
    HGLOBAL block = static_cast<HGLOBAL>(bytes.release_global());
    if (!block) block = global_copy(bytes);
    if (!block) return false;
    if (!SetClipboardData(format, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

}  // namespace

void copy_payloads_to_clipboard(ClipboardPayloads payloads) {
    if (!OpenClipboard(nullptr)) throw std::runtime_error(last_error_text());
    std::string failure;
    if (!EmptyClipboard()) {
        failure = last_error_text();
    } else {
        if (UINT png = RegisterClipboardFormatA("PNG")) set_data(png, payloads.png);
        if (payloads.dibv5) set_data(CF_DIBV5, *payloads.dibv5);
        if (!set_data(CF_DIB, payloads.dib)) failure = last_error_text();
    }
    CloseClipboard();
    if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace orvane::platform
#endif
