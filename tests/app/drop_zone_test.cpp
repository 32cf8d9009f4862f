/*
 * Sends drag and drop events straight to a DropZone and watches two results: the "named" property,
 * which switches between "drop" and "drop_hover", and the dropped signal with its list of paths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "app/drop_zone.h"
#include "support/gui_input.h"

using orvane::DropZone;

namespace {

QString named_style(const DropZone& zone) { return zone.property("named").toString(); }

// Sends a drag of `data` into the zone, as the window system would.
bool drag_enter(DropZone& zone, QMimeData& data) {
    // The event only points at the mime data and does not own it, so the caller must keep the data
    // alive until this returns.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    return enter.isAccepted();
}

// QMimeData cannot be copied, so it is returned by pointer and the caller must delete it.
QMimeData* urls_of(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

}  // namespace

TEST(DropZone, HoverLightsUpAndLeavingPutsItBack) {
    DropZone zone;
    zone.show();
    std::unique_ptr<QMimeData> data(urls_of({QUrl::fromLocalFile("/pictures/a.png")}));
    EXPECT_EQ(named_style(zone), "drop");
    EXPECT_TRUE(drag_enter(zone, *data));
    EXPECT_EQ(named_style(zone), "drop_hover");
    QDragLeaveEvent leave;
    QApplication::sendEvent(&zone, &leave);
    EXPECT_EQ(named_style(zone), "drop");
}

TEST(DropZone, TextWithoutUrlsIsNotTaken) {
    DropZone zone;
    zone.show();
    QMimeData text;
    text.setText("just words");
    EXPECT_FALSE(drag_enter(zone, text));
    EXPECT_EQ(named_style(zone), "drop");
}

TEST(DropZone, DropHandsOverThePathsOfItsUrlsInOrder) {
    DropZone zone;
    zone.show();
    QSignalSpy dropped(&zone, &DropZone::dropped);
    // The first two names check that a space and non-ASCII letters arrive decoded, not
    // percent-encoded. The web address has no local path and must come through as its full text.
    EXPECT_TRUE(drop_urls(&zone, {QUrl::fromLocalFile("/pictures/b c.png"), QUrl::fromLocalFile("/pictures/日本語.jpg"),
                                  QUrl("https://example.com/x.png")}));
    EXPECT_EQ(named_style(zone), "drop");
    // Three URLs in one drop give a single signal carrying the whole list.
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(),
              (QStringList{"/pictures/b c.png", "/pictures/日本語.jpg", "https://example.com/x.png"}));
}
