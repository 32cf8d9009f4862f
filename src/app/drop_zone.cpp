/*
 * Takes file drags, shows the hover style while they are over the label, and emits the dropped
 * paths as one list.
 */
#include "app/drop_zone.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/style.h"

namespace orvane {

DropZone::DropZone(QWidget* parent) : QLabel("ここに画像をドロップ", parent) {
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    set_named_style(this, "drop");
}

QStringList DropZone::paths_of(const QMimeData* data) {
    QStringList paths;
    for (const QUrl& url : data->urls()) paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    return paths;
}

void DropZone::on_drop_enter() { set_named_style(this, "drop_hover"); }
void DropZone::on_drop_leave() { set_named_style(this, "drop"); }

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance here Qt delivers no drop, so dropEvent can count on a drag that offered
    // URLs.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    on_drop_enter();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*) { on_drop_leave(); }

void DropZone::dropEvent(QDropEvent* event) {
    // Qt sends no leave event when a drag ends in a drop, so the hover style is reset here.
    on_drop_leave();
    event->acceptProposedAction();
    Q_EMIT dropped(paths_of(event->mimeData()));
}

}  // namespace orvane
