// The settings dialog's URL check: the entry is checked, a HEAD request
// falls back to GET, a wait sign shows meanwhile, and the answer is reported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

#include "dialogs/settings/settings_dialog.h"
#include "support/fake_services.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

using orvane::Config;
using orvane::SettingsDialog;

namespace {

// Ends every box that reports a failed check. The tests also use its length to cut the reason out
// of the message.
const QString FAILED_TAIL = "\n\n※ ネット未接続でもブラウザで開くことは可能です。";

// Runs the check against local servers and reads its outcome from the recorded message boxes.
// `run_test` expects exactly one box in the list, so a test that calls it in a loop must clear
// `fake.prompts` before each call.
struct SettingsUrlCheck : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    // Set only while `run_test` is at work and null otherwise, so a server may use it only while
    // answering a request.
    SettingsDialog* dialog = nullptr;  // the one running the test, for servers that look at it

    // Runs the URL test on `entry` and returns the one message box it showed.
    QString run_test(const QString& entry, const std::function<void(SettingsDialog&)>& prepare = {}) {
        // Declared before the dialog, so that it is destroyed after it. The dialog's last
        // argument, the placement preview, stays empty because no test here opens it.
        orvane::SettingsStore store(dir / "config.json", Config{{"wm_type", "none"}});
        SettingsDialog d(nullptr, store, fake.services(dir / "config.json"), {});
        dialog = &d;
        if (prepare) prepare(d);
        // Short, so that the servers which never answer do not hold up the tests. The reason text
        // names this limit: 300 ms is reported as 0.3 seconds.
        d.url_timeout_ms = 300;
        d.post_url_field->setText(entry);
        d.test_url();
        dialog = nullptr;
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. When no box was shown, `value(0)` below gives an empty string instead of reading
        // past the end.
        EXPECT_EQ(fake.prompts.size(), 1) << fake.prompts.join(" / ").toStdString();
        // The entry keeps the blanks typed around it, even though the request is made without
        // them. The line and the wait cursor must be gone again, whatever the outcome.
        EXPECT_EQ(d.post_url_field->text(), entry);
        EXPECT_EQ(d.url_check_line->text(), "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return fake.prompts.value(0);
    }
};

}  // namespace

// Modal, but not frozen: while the requests run, a wait cursor shows over
// every window and a painted line says what is happening.
TEST_F(SettingsUrlCheck, AWaitCursorAndACheckingLineShowMeanwhile) {
    // Notes the label's text at the moment it is painted, which shows that the text reached the
    // screen and was not merely set. It returns false so that the label still gets its event and
    // draws itself.
    struct PaintedTexts : QObject {
        QStringList texts;
        bool eventFilter(QObject* label, QEvent* e) override {
            if (e->type() == QEvent::Paint) texts << static_cast<QLabel*>(label)->text();
            return false;
        }
    } painted;
    QStringList seen;
    // Looks at the screen in the middle of a request, the one moment when the cursor and the line
    // should both be up. A missing cursor is noted as -1.
    LoopbackServer server([&](auto, auto) {
        const QCursor* cursor = QApplication::overrideCursor();
        seen << QString("%1|%2|%3")
                    .arg(cursor ? int(cursor->shape()) : -1)
                    .arg(dialog->url_check_line->text())
                    .arg(painted.texts.contains("接続を確認しています…") ? "painted" : "not painted");
        return response(200, "OK");
    });
    const QString url = server.url("/");
    const QString prompt = run_test(url, [&](SettingsDialog& d) {
        d.show();
        auto* tabs = d.findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(d.post_url_field)) tabs->setCurrentIndex(i);  // where the button is
        // Lets the first paints pass before the filter is installed. A label on a page that is not
        // showing gets no paint events, which is why the dialog is shown and its tab switched
        // first.
        QApplication::processEvents();
        d.url_check_line->installEventFilter(&painted);
    });
    EXPECT_EQ(prompt, "info|接続OK|URLは到達可能です (HTTP 200)\n" + url);
    // A single entry is expected, as HEAD is answered with 200 and no GET follows. A second
    // request would add another after " / ".
    EXPECT_EQ(seen.join(" / "), QString("%1|接続を確認しています…|painted").arg(int(Qt::WaitCursor)))
        << seen.join(" / ").toStdString();
}

TEST_F(SettingsUrlCheck, EntryIsCheckedBeforeAnyRequest) {
    LoopbackServer server([](auto, auto) { return response(200, "OK"); });
    const QString no_scheme = "error|エラー|URLは http:// または https:// で始めてください";
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "error|エラー|URLが入力されていません"},
        {" \u3000\t", "error|エラー|URLが入力されていません"},
        {"HTTP://127.0.0.1/", no_scheme},
        {"Https://127.0.0.1/", no_scheme},
        {"ftp://127.0.0.1/", no_scheme},
        {"127.0.0.1", no_scheme},
    };
    for (const auto& [entry, prompt] : cases) {
        fake.prompts.clear();
        EXPECT_EQ(run_test(entry), prompt) << entry.toStdString();
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(SettingsUrlCheck, AnswersAndFailuresAreReported) {
    struct Case {
        const char* name;
        LoopbackServer::Answer answer;
        const char* path;
        // What the server should see, in order, each as method, path and user agent.
        QStringList requests;
        QString prompt_head;  // the box up to the URL, or with the reason when it failed
    };
    // Any success code counts as reachable, as the 204 shows. A redirect is followed with HEAD
    // again, and GET is tried only after HEAD has failed with time still left. An empty answer
    // stands for a server that stays silent.
    const std::vector<Case> cases = {
        {"HEAD answers", [](auto, auto) { return response(204, "No Content"); }, "/ok",
         {"HEAD /ok Mozilla/5.0"}, "info|接続OK|URLは到達可能です (HTTP 204)\n"},
        {"HEAD refused, GET answers",
         [](const QByteArray& method, auto) {
             return method == "HEAD" ? response(405, "Method Not Allowed") : response(200, "OK");
         },
         "/intent/post", {"HEAD /intent/post Mozilla/5.0", "GET /intent/post Mozilla/5.0"},
         "info|接続OK|URLは到達可能です (HTTP 200)\n"},
        {"redirect followed",
         [](auto, const QByteArray& path) {
             return path == "/old" ? response(302, "Found", "Location: /new\r\n") : response(200, "OK");
         },
         "/old", {"HEAD /old Mozilla/5.0", "HEAD /new Mozilla/5.0"}, "info|接続OK|URLは到達可能です (HTTP 200)\n"},
        {"both fail", [](auto, auto) { return response(404, "Not Found"); }, "/gone",
         {"HEAD /gone Mozilla/5.0", "GET /gone Mozilla/5.0"}, "warning|接続失敗|URLに接続できませんでした\n"},
        // The time is up once HEAD has waited it out: no GET after it.
        {"never answers", [](auto, auto) { return QByteArray(); }, "/silent",
         {"HEAD /silent Mozilla/5.0"}, "warning|接続失敗|URLに接続できませんでした\n"},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        LoopbackServer server(c.answer);
        const QString url = server.url(c.path);
        // The blanks, an ideographic space among them, must not reach the request or the message,
        // both of which are compared with the bare URL.
        const QString prompt = run_test("  " + url + " \u3000");
        EXPECT_EQ(server.requests, c.requests) << c.name;
        // The box names the URL that was entered, also after a redirect: "/old" is reported, not
        // "/new".
        EXPECT_TRUE(prompt.startsWith(c.prompt_head + url)) << c.name << ": " << prompt.toStdString();
        if (prompt.startsWith("info"))
            EXPECT_EQ(prompt, c.prompt_head + url) << c.name;
        else
            EXPECT_TRUE(prompt.startsWith(c.prompt_head + url + "\n\n理由: ") && prompt.endsWith(FAILED_TAIL))
                << c.name << ": " << prompt.toStdString();
    }
}

// The reason says in Japanese what failed.
TEST_F(SettingsUrlCheck, ReasonNamesTheFailure) {
    // Nothing listens on this port, so the connection is refused at once instead of running into
    // the time limit.
    const QString refused = QString("http://127.0.0.1:%1/").arg(closed_port());
    LoopbackServer silent([](auto, auto) { return QByteArray(); });
    LoopbackServer missing([](auto, auto) { return response(404, "Not Found"); });
    const std::vector<std::pair<QString, QString>> cases = {
        {refused, "サーバーに接続を拒否されました"},
        {silent.url("/"), "0.3 秒以内に応答がありませんでした"},
        {missing.url("/"), "サーバーが HTTP 404 を返しました"},
    };
    for (const auto& [url, reason] : cases) {
        fake.prompts.clear();
        const QString prompt = run_test(url);
        const QString head = "warning|接続失敗|URLに接続できませんでした\n" + url + "\n\n理由: ";
        // An ASSERT, because the cut below gives the reason only if both the head and the tail are
        // really there.
        ASSERT_TRUE(prompt.startsWith(head) && prompt.endsWith(FAILED_TAIL)) << prompt.toStdString();
        const QString why = prompt.mid(head.size(), prompt.size() - head.size() - FAILED_TAIL.size());
        EXPECT_EQ(why, reason);
    }
}
