#ifndef _WIN32
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <stdexcept>

#include "platform/gui/clipboard.h"

namespace orvane::platform {
namespace {

// A BMP file is the DIB behind a 14-byte file header.
QByteArray bmp_file(const std::string& dib) {
    const uint32_t file_size = uint32_t(14 + dib.size());
    const uint32_t pixel_offset = 14 + 40;
    QByteArray out;
    out.reserve(int(file_size));
    out.append("BM", 2);
    for (uint32_t v : {file_size, 0u, pixel_offset})
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
    out.append(dib.data(), qsizetype(dib.size()));
    return out;
}

}  // namespace

void copy_payloads_to_clipboard(const ClipboardPayloads& payloads) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) throw std::runtime_error("クリップボードを開けません");
    auto* mime = new QMimeData;
    mime->setData("image/png", QByteArray(payloads.png.data(), qsizetype(payloads.png.size())));
    mime->setData("image/bmp", bmp_file(payloads.dib));
    clipboard->setMimeData(mime);
}

}  // namespace orvane::platform
#endif
