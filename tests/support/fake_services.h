#pragma once

#include <QStringList>

#include <functional>
#include <stdexcept>

#include "ui/services.h"

// Records every prompt, URL, folder and clipboard copy instead of showing them.
struct FakeServices : orvane::Prompts, orvane::Shell, orvane::ImageClipboard {
    QStringList prompts;  // "kind|title|text"
    QStringList urls, folders;
    int copies = 0;
    QString url_failure;
    std::string clipboard_failure;

    // Called first by every message box and clipboard copy, to look at the
    // windows as they stand at that moment.
    std::function<void(const char* what)> on_call = [](const char*) {};

    void info(QWidget*, const QString& t, const QString& x) override {
        on_call("info");
        prompts << "info|" + t + "|" + x;
    }
    void warning(QWidget*, const QString& t, const QString& x) override {
        on_call("warning");
        prompts << "warning|" + t + "|" + x;
    }
    void error(QWidget*, const QString& t, const QString& x) override {
        on_call("error");
        prompts << "error|" + t + "|" + x;
    }
    // Answers of the pickers, taken in order; an empty answer is a cancel.
    QStringList picks;
    QStringList picker_calls;  // "title|filters|start"
    QString open_file(QWidget*, const QString& t, const QString& f, const QString& s) override {
        picker_calls << t + "|" + f + "|" + s;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }
    QString choose_folder(QWidget*, const QString& t) override {
        picker_calls << t;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }
    QString choose_color(QWidget*, const QString& t, const QString& initial) override {
        picker_calls << t + "|" + initial;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    }
    void open_url(const QString& url, std::function<void(const QString&)> done) override {
        urls << url;
        done(url_failure);
    }
    void open_folder(const QString& path) override { folders << path; }
    void copy_payloads(orvane::ClipboardPayloads payloads) override {
        on_call("copy");
        if (!clipboard_failure.empty()) throw std::runtime_error(clipboard_failure);
        ++copies;
        copied_png = std::string(payloads.png.view());
    }
    std::string copied_png;  // the PNG payload of the last copy

    orvane::AppServices services(const std::filesystem::path& config_path, orvane::Clock clock = orvane::system_clock) {
        return orvane::AppServices{*this, *this, *this, config_path, std::move(clock)};
    }
};
