#pragma once

#include <QMainWindow>

#include <functional>

namespace orvane {

// The top-level window; it reports moves, resizes and the close box.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    std::function<void()> on_geometry_change;
    std::function<void()> on_close;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvane
