#pragma once

class QPoint;
class QWidget;

namespace orvane {

class SettingsStore;

// Where the crop and placement dialogs remember their places ("+X+Y" under
// `pos_key`, the top-left corner of the window's frame). `store` is null for
// a dialog that must neither restore nor save.
struct DialogPlace {
    SettingsStore* store = nullptr;
    const char* pos_key = nullptr;
};

// Puts the top-left corner of the window's frame (title bar included) at
// `frame_top_left`, moved as little as needed for the whole frame to lie on
// the available part of the screen it lands on.
void place_window_frame(QWidget* window, const QPoint& frame_top_left);

// Moves the window as little as needed for its whole frame to lie on the
// available part of its screen; for a window whose frame the window manager
// reports only after it is shown.
void keep_frame_on_screen(QWidget* window);

// Once the window manager has framed and shown the window (only then is its
// title bar's height known everywhere), and whenever its size changes while
// shown, its frame is moved as little as needed to lie on the available screen.
void keep_on_screen(QWidget* window);

// Centres the dialog's frame over its parent's, kept on the available screen.
void center_dialog_on_parent(QWidget* dialog);

// Moves `dialog` to its stored place when that is on the desktop now,
// otherwise centres it on its parent. Run before the dialog is first shown,
// so that it appears where it belongs.
void restore_dialog_position(QWidget* dialog, const DialogPlace& place);

// Stores the dialog's current place and writes the record; failures are ignored.
void save_dialog_position(QWidget* dialog, const DialogPlace& place);

}  // namespace orvane
