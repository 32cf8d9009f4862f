/*
 * Passes window events on to optional callbacks: after the base class for moves and resizes, but
 * before accepting a close, which no callback can refuse.
 */
#include "app/main_window.h"

#include <QCloseEvent>

namespace orvane {

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (on_geometry_change) on_geometry_change();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (on_geometry_change) on_geometry_change();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (on_close) on_close();
    event->accept();
}

}  // namespace orvane
