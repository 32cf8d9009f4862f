/*
 * Stacks a label over an endless bar in a window that fits its contents and ignores close events,
 * so its owner has to hide or destroy it.
 */
#include "app/progress_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvane {

ProgressWindow::ProgressWindow(QWidget* parent, const QString& name) : QDialog(parent) {
    setWindowTitle("処理中");
    // CustomizeWindowHint drops the default title bar buttons, and only the title is asked back.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* label = new QLabel("画像を処理しています...\n" + name, this);
    QFont font("Meiryo");
    font.setPointSize(11);
    label->setFont(font);

    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // indeterminate: the style animates it
    bar->setTextVisible(false);
    bar->setFixedWidth(240);

    // Layout margins rather than the label's own, which a style sheet may reset.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);
    auto* text_box = new QVBoxLayout;
    text_box->setContentsMargins(20, 20, 20, 20);
    text_box->addWidget(label);
    layout->addLayout(text_box);
    auto* bar_box = new QHBoxLayout;
    bar_box->setContentsMargins(20, 0, 20, 0);
    bar_box->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addLayout(bar_box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressWindow::place_over_parent() {
    const QWidget* parent = parentWidget();
    if (!parent) return;
    // For a top-level parent this is in screen coordinates, without the frame. 140 is half of 280,
    // the bar's 240 plus 20 on each side: a parent at x 100, 800 wide, gives 100 + 400 - 140 =
    // 360.
    const QRect content = parent->geometry();
    move(content.x() + content.width() / 2 - 140, content.y() + content.height() / 2 - 50);
}

void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace orvane
