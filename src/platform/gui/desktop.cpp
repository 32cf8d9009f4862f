#include "platform/gui/desktop.h"

#include <cmath>

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace orvane::platform {
namespace {

#ifdef _WIN32

const wchar_t* wide(const QString& s) { return reinterpret_cast<const wchar_t*>(s.utf16()); }

// The system's own text for the error ShellExecuteW left behind.
QString last_error_text() {
    const DWORD err = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("エラー %1").arg(err);
    LocalFree(text);
    return message;
}

// ShellExecuteW reports success with a value above 32.
bool shell_execute(const wchar_t* verb, const QString& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, verb, wide(target), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

#endif

}  // namespace

void open_url(const QString& url, UrlOpened done, int grace_ms) {
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid()) return done(parsed.errorString());
    // The system would run a program or open a file for other schemes.
    if (parsed.scheme() != "http" && parsed.scheme() != "https")
        return done(QStringLiteral("http または https の URL ではありません: %1").arg(url));
#ifdef _WIN32
    (void)grace_ms;
    done(shell_execute(L"open", parsed.toString(QUrl::FullyEncoded)) ? QString() : last_error_text());
#else
    // xdg-open's own exit status tells whether a browser was found, which a
    // detached start cannot.
    auto* opener = new QProcess;
    opener->setProgram("xdg-open");
    opener->setArguments({parsed.toString(QUrl::FullyEncoded)});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false);
    auto tell = [told, done](const QString& failure) {
        if (std::exchange(*told, true)) return;
        done(failure);
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        tell("ブラウザを起動できません (xdg-open がありません)");
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
        const bool opened = status == QProcess::NormalExit && code == 0;
        tell(opened ? QString() : QStringLiteral("ブラウザを起動できません (xdg-open の終了コード %1)").arg(code));
        opener->deleteLater();
    });
    QTimer::singleShot(grace_ms, opener, [tell] { tell({}); });
    opener->start();
#endif
}

void open_folder(const QString& path) {
#ifdef _WIN32
    // "explore" opens folders only: a path that names a program is never run.
    shell_execute(L"explore", QDir::toNativeSeparators(path));
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

Desktop current_desktop() {
    Desktop d;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        d.primary_w = primary->size().width();
        d.primary_h = primary->size().height();
    }
#ifdef _WIN32
    // The system counts physical pixels; Qt places windows in pixels divided
    // by the display's scale factor.
    const double scale = primary ? primary->devicePixelRatio() : 1.0;
    const auto logical = [scale](int metric) { return int(std::lround(GetSystemMetrics(metric) / scale)); };
    d.virtual_screen = ScreenRect{logical(SM_XVIRTUALSCREEN), logical(SM_YVIRTUALSCREEN),
                                  logical(SM_CXVIRTUALSCREEN), logical(SM_CYVIRTUALSCREEN)};
#else
    if (primary) {
        const QRect v = primary->virtualGeometry();
        d.virtual_screen = ScreenRect{v.x(), v.y(), v.width(), v.height()};
    }
#endif
    return d;
}

}  // namespace orvane::platform
