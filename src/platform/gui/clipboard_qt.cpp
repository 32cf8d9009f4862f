#ifndef _WIN32
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <stdexcept>

#include "platform/gui/clipboard.h"

namespace orvane::platform {
namespace {

// A BMP file is the DIB behind a 14-byte file header.
QByteArray bmp_file(const PayloadBytes& dib) {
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

// Owns the payloads and hands them out only when a program asks, so that
// putting a large image on the clipboard copies nothing.
class PayloadMimeData : public QMimeData {
public:
    explicit PayloadMimeData(ClipboardPayloads payloads) : payloads_(std::move(payloads)) {}

    QStringList formats() const override { return {"image/png", "image/bmp"}; }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        if (mime == "image/png") return QByteArray::fromRawData(payloads_.png.data(), qsizetype(payloads_.png.size()));
        if (mime == "image/bmp") return bmp_file(payloads_.dib);
        return {};
    }

private:
    ClipboardPayloads payloads_;
};

}  // namespace

void copy_payloads_to_clipboard(ClipboardPayloads payloads) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) throw std::runtime_error("クリップボードを開けません");
    clipboard->setMimeData(new PayloadMimeData(std::move(payloads)));
}

}  // namespace orvane::platform
#endif
