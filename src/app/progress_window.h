#pragma once

#include <QDialog>

namespace orvane {

// The "処理中" window shown while a job runs; the user cannot close it. It
// blocks nothing itself: the main window disables its buttons meanwhile, so
// that a drop still reaches the drop zone and is told to wait.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget* parent, const QString& name);
    // Placed over the middle of its parent's content area.
    void place_over_parent();

    void reject() override {}  // Escape does nothing

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvane
