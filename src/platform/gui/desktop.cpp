#include "platform/gui/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvane::platform {

QString open_url(const QString& url) {
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid()) return parsed.errorString();
    if (!QDesktopServices::openUrl(parsed)) return QStringLiteral("ブラウザを起動できません: %1").arg(url);
    return {};
}

void open_folder(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

Desktop current_desktop() {
    Desktop d;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        d.primary_w = primary->size().width();
        d.primary_h = primary->size().height();
#ifdef _WIN32
        d.virtual_screen = ScreenRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
#else
        const QRect v = primary->virtualGeometry();
        d.virtual_screen = ScreenRect{v.x(), v.y(), v.width(), v.height()};
#endif
    }
    return d;
}

}  // namespace orvane::platform
