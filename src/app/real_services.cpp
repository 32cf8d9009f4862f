#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "app/real_services.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/desktop.h"
#include "settings/constants.h"

namespace orvane {
namespace {

class QtPrompts : public Prompts {
public:
    void info(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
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
        return chosen.isValid() ? chosen.name(QColor::HexRgb) : QString();
    }
};

class SystemShell : public Shell {
public:
    QString open_url(const QString& url) override { return platform::open_url(url); }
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
    static QtPrompts prompts;
    static SystemShell shell;
    static SystemClipboard clipboard;
    return AppServices{prompts, shell, clipboard, CONFIG_PATH()};
}

}  // namespace orvane
