#pragma once

class QWidget;

namespace orvane {

class SettingsStore;

// Where the crop and placement dialogs remember their places ("+X+Y" under
// `pos_key`). `store` is null for a dialog that must neither restore nor save.
struct DialogPlace {
    SettingsStore* store = nullptr;
    const char* pos_key = nullptr;
};

// Centres `dialog` over its parent's content area, kept on the primary screen.
void center_dialog_on_parent(QWidget* dialog);

// Moves `dialog` to its stored place when that is on the desktop now,
// otherwise centres it on its parent. Run once the dialog has its size.
void restore_dialog_position(QWidget* dialog, const DialogPlace& place);

// Stores the dialog's current place and writes the record; failures are ignored.
void save_dialog_position(QWidget* dialog, const DialogPlace& place);

}  // namespace orvane
