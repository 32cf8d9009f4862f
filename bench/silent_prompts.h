#pragma once

#include "ui/services.h"

// Answers every message box and picker with nothing, for dialogs under a benchmark.
struct SilentPrompts : orvane::Prompts {
    void info(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choose_folder(QWidget*, const QString&) override { return {}; }
    QString choose_color(QWidget*, const QString&, const QString&) override { return {}; }
};
