#pragma once

#include <QString>

#include <filesystem>
#include <functional>

#include "platform/base/clipboard_formats.h"
#include "settings/local_time.h"

class QWidget;

namespace orvane {

// Message boxes and pickers, so tests can answer them.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // The chosen file or folder; empty when the user cancels. `filters` is in
    // Qt's form: "画像 (*.png *.webp);;All (*.*)".
    virtual QString open_file(QWidget* parent, const QString& title, const QString& filters,
                              const QString& start_dir) = 0;
    virtual QString choose_folder(QWidget* parent, const QString& title) = 0;
    // The chosen colour as "#rrggbb"; empty when the user cancels.
    virtual QString choose_color(QWidget* parent, const QString& title, const QString& initial) = 0;
};

// The browser and the file manager.
class Shell {
public:
    virtual ~Shell() = default;
    // Tells `done`, once, empty on success, otherwise why the URL could not
    // be opened.
    virtual void open_url(const QString& url, std::function<void(const QString& failure)> done) = 0;
    virtual void open_folder(const QString& path) = 0;
};

// The system clipboard; throws std::exception with the reason on failure.
class ImageClipboard {
public:
    virtual ~ImageClipboard() = default;
    virtual void copy_payloads(ClipboardPayloads payloads) = 0;
};

// Everything the main window reaches outside itself.
struct AppServices {
    Prompts& prompts;
    Shell& shell;
    ImageClipboard& clipboard;
    std::filesystem::path config_path;
    Clock clock = system_clock;
};

}  // namespace orvane
