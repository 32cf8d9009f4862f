/*
 * Hands a small translucent picture to the real clipboard service and has a separate program,
 * xclip, ask for it back as image/png. The pasted bytes are decoded again and must match the first
 * pixels exactly.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "app/clipboard_payloads.h"
#include "app/real_services.h"
#include "imaging/decode.h"
#include "imaging/png/writer.h"
#include "support/temp_dir.h"

// Needs a real X display (scripts/test.sh runs it under Xvfb); skipped offscreen.
TEST(SystemClipboard, OtherProgramsReadThePngBack) {
    if (QGuiApplication::platformName() != "xcb" || QStandardPaths::findExecutable("xclip").isEmpty())
        GTEST_SKIP() << "needs an X display and xclip";
    // Alpha 128 would show a lost or premultiplied transparency, and the one differing pixel a
    // flipped picture.
    orvane::Image img(3, 2, orvane::rgba(10, 200, 30, 128));
    *img.at(0, 0) = 255;
    TempDir dir;
    orvane::save_png(img, dir / "saved.png");
    orvane::real_services().clipboard.copy_payloads(orvane::build_clipboard_payloads(img, dir / "saved.png"));

    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    // An X selection is served by its owner on request, so this wait must keep the event loop
    // running; blocking here would leave xclip without an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000));
    const QByteArray png = xclip.readAllStandardOutput();
    write_bytes(dir / "pasted.png", png.toStdString());
    const orvane::Image pasted = orvane::load_watermark_file(dir / "pasted.png");
    ASSERT_EQ(pasted.width(), 3);
    EXPECT_EQ(std::memcmp(pasted.data(), img.data(), img.byte_size()), 0);
}
