#pragma once

#include <QLabel>
#include <QMimeData>
#include <QStringList>

namespace orvane {

// The big label files are dropped on; it lights up while files hover over it.
class DropZone : public QLabel {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent = nullptr);

    // The local paths of a drop, in order; entries that are not files are kept
    // as their text so that they are reported as skipped.
    static QStringList paths_of(const QMimeData* data);

Q_SIGNALS:
    void dropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void on_drop_enter();
    void on_drop_leave();
};

}  // namespace orvane
