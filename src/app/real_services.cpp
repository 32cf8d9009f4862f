/*
 * Implements the prompts, shell and clipboard interfaces with Qt dialogs and the platform
 * functions. The three kinds of message share show_box and differ only in their icon, while the
 * pickers report a cancelled choice as an empty string. The dialogs are modal, so these calls
 * return once the user has answered. real_services() joins the three objects with the settings
 * path.
 */
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include "app/real_services.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/desktop.h"
#include "settings/constants.h"

namespace orvane {
namespace {

// A message box whose lines stay whole when they fit on the screen: Qt
// would otherwise wrap at a width of its own and leave a word alone.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Qt would otherwise guess the format, and text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    // Qt itself gives the text label this name; if none is found, the box keeps Qt's wrapping.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        int widest = 0;
        for (const QString& line : text.split('\n')) widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        // Without a parent, the primary screen counts. With 1920 pixels available the limit is
        // 1440: a widest line of 1000 sets a minimum of 1002, one of 1500 is left to wrap.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        // The box wraps beyond a width of its own choosing, but never below the label's minimum.
        if (!screen || widest < screen->availableGeometry().width() * 3 / 4) label->setMinimumWidth(widest + 2);
    }
    box.exec();
}

class QtPrompts : public Prompts {
public:
    void info(QWidget* parent, const QString& title, const QString& text) override {
        show_box(parent, QMessageBox::Information, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        show_box(parent, QMessageBox::Warning, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        show_box(parent, QMessageBox::Critical, title, text);
    }
    QString open_file(QWidget* parent, const QString& title, const QString& filters,
                      const QString& start_dir) override {
        return QFileDialog::getOpenFileName(parent, title, start_dir, filters);
    }
    QString choose_folder(QWidget* parent, const QString& title) override {
        return QFileDialog::getExistingDirectory(parent, title);
    }
    QString choose_color(QWidget* parent, const QString& title, const QString& initial) override {
        const QColor chosen = QColorDialog::getColor(QColor::fromString(initial), parent, title);
        // Cancelling gives an invalid colour, hence the empty string; a choice comes back as
        // #rrggbb, without alpha.
        return chosen.isValid() ? chosen.name(QColor::HexRgb) : QString();
    }
};

class SystemShell : public Shell {
public:
    void open_url(const QString& url, std::function<void(const QString&)> done) override {
        platform::open_url(url, std::move(done));
    }
    void open_folder(const QString& path) override { platform::open_folder(path); }
};

class SystemClipboard : public ImageClipboard {
public:
    void copy_payloads(ClipboardPayloads payloads) override {
        platform::copy_payloads_to_clipboard(std::move(payloads));
    }
};

}  // namespace

AppServices real_services() {
    // Statics last until the program exits, so references to them stay good after this returns.
    static QtPrompts prompts;
    static SystemShell shell;
    static SystemClipboard clipboard;
    return AppServices{prompts, shell, clipboard, settings_file()};
}

}  // namespace orvane
