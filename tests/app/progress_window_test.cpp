/*
 * Checks the window shown while a picture is processed: its texts, its place over the parent, and
 * that a user cannot close it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "app/progress_window.h"

using orvane::ProgressWindow;

TEST(ProgressWindow, NamesTheFileAndSitsOverTheMiddleOfItsParent) {
    QWidget parent;
    parent.setGeometry(100, 120, 480, 320);
    parent.show();
    ProgressWindow progress(&parent, "夕焼け.png");
    EXPECT_EQ(progress.windowTitle(), "処理中");
    const auto labels = progress.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "画像を処理しています...\n夕焼け.png");
    const auto* bar = progress.findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), 0) << "an indeterminate bar";

    progress.place_over_parent();
    // The parent's middle is (340, 280); half of a 280 x 100 window off that gives (200, 230).
    EXPECT_EQ(progress.pos(), QPoint(100 + 240 - 140, 120 + 160 - 50));
}

TEST(ProgressWindow, NeitherTheCloseBoxNorEscapeClosesIt) {
    QWidget parent;
    parent.show();
    ProgressWindow progress(&parent, "a.png");
    progress.show();
    EXPECT_FALSE(progress.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // close() returns false when the window refuses the close event, so taking the button away is
    // not its only guard.
    EXPECT_FALSE(progress.close());
    EXPECT_TRUE(progress.isVisible());
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.result(), 0);
}
