#pragma once

#include <filesystem>
#include <string>

#include "settings/config.h"

class QWidget;

namespace orvane {

// Where the crop and placement dialogs remember their places ("+X+Y" under
// `pos_key`). `cfg` is null for a dialog that must neither restore nor save.
struct DialogPlace {
    Config* cfg = nullptr;
    std::string pos_key;
    std::filesystem::path config_path;
};

// Centres `dialog` over its parent's content area, kept on the primary screen.
void _center_on_parent(QWidget* dialog);

// Moves `dialog` to its stored place when that is on the desktop now,
// otherwise centres it on its parent. Run once the dialog has its size.
void _restore_position(QWidget* dialog, const DialogPlace& place);

// Stores the dialog's current place and writes the record; failures are ignored.
void _save_position(QWidget* dialog, const DialogPlace& place);

}  // namespace orvane
