/*
 * Drives the settings dialog's URL test from the entry field to its message box, against small
 * HTTP servers on 127.0.0.1. run_test builds a dialog, fills in the entry, calls test_url and
 * hands back the one prompt that the fake services recorded, while the servers note the requests
 * they received; a test then compares the results. Servers and dialog share one thread, so a
 * server answers only while test_url lets events run. Prompts gather in the fixture, so a test
 * that calls run_test repeatedly clears them before each call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include "dialogs/settings/settings_dialog.h"
#include "dialogs/settings/url_probe.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

using orvane::Config;
using orvane::SettingsDialog;

namespace {

// A tiny HTTP server on the loopback interface. `answer` gets the method and
// path of each request and returns the whole response; an empty response
// leaves the client waiting.
class LoopbackServer {
public:
    using Answer = std::function<QByteArray(const QByteArray& method, const QByteArray& path)>;

    explicit LoopbackServer(Answer answer) : answer_(std::move(answer)) {
        // No port is given, so the system picks a free one, which url() puts into the address.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept_next(); });
    }
    QString url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    QStringList requests;  // "METHOD path UA"

private:
    void accept_next() {
        // One newConnection signal may stand for several waiting connections, so the loop takes
        // them until none is left.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Each connection has its own buffer, kept alive by the lambda that shares it; a
            // request head may arrive in several pieces.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                answer_head(socket, buffer->left(end));
                buffer->remove(0, end + 4);
            });
        }
    }
    void answer_head(QTcpSocket* socket, const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        // Splitting at \n leaves a \r at each line's end, which trimmed() removes: "HEAD /ok
        // HTTP/1.1" gives HEAD and /ok.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // The header name is matched in lower case, since HTTP ignores its case; mid(11) skips the
        // 11 characters of the name and its colon.
        QByteArray agent;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) agent = line.mid(11).trimmed();
        // Noted before the answer is worked out, so a request that is left waiting counts as well.
        requests << QString("%1 %2 %3").arg(first.value(0), first.value(1), agent);
        const QByteArray response = answer_(first.value(0), first.value(1));
        if (response.isEmpty()) return;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    Answer answer_;
};

// `extra` holds whole header lines, each with its own \r\n, because the blank line and the
// two-byte body follow directly.
QByteArray response(int status, const char* reason, const QByteArray& extra = {}) {
    return QString("HTTP/1.1 %1 %2\r\nContent-Length: 2\r\nConnection: close\r\n").arg(status).arg(reason).toUtf8() +
           extra + "\r\nok";
}

// Bound and released at once, so nothing listens there.
quint16 closed_port() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The end of each connection failure's box; the boxes that refuse an entry outright do not have
// it.
const QString FAILED_TAIL = "\n\n※ ネット未接続でもブラウザで開くことは可能です。";

struct UrlTest : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    SettingsDialog* dialog = nullptr;  // the one running the test, for servers that look at it

    // Runs the URL test on `entry` and returns the one message box it showed.
    QString run_test(const QString& entry, const std::function<void(SettingsDialog&)>& prepare = {}) {
        orvane::SettingsStore store(dir / "config.json", Config{{"wm_type", "none"}});
        SettingsDialog d(nullptr, store, fake.services(dir / "config.json"), {});
        dialog = &d;
        if (prepare) prepare(d);
        // The expected 0.3 秒 in the reasons comes from these 300 ms, which must be set before
        // test_url starts the requests.
        d.url_timeout_ms = 300;
        d.post_url_field->setText(entry);
        d.test_url();
        // d ends with this function, so the pointer must not outlive the run.
        dialog = nullptr;
        EXPECT_EQ(fake.prompts.size(), 1) << fake.prompts.join(" / ").toStdString();
        // Whatever the outcome, the entry stays as typed, the checking line is empty again and the
        // wait cursor is gone.
        EXPECT_EQ(d.post_url_field->text(), entry);
        EXPECT_EQ(d.url_check_line->text(), "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return fake.prompts.value(0);
    }
};

// A server whose /hop/N redirects to /hop/N-1 and /hop/0 answers; /loop/a
// and /loop/b send each other back and forth; /away/N always goes further.
QByteArray redirecting(const QByteArray&, const QByteArray& path) {
    auto redirect_to = [](const QByteArray& where) { return response(302, "Found", "Location: " + where + "\r\n"); };
    if (path.startsWith("/hop/")) {
        // mid(5) drops /hop/, so /hop/3 gives 3 and redirects to /hop/2; N is the number of
        // redirects before the 200.
        const int n = path.mid(5).toInt();
        return n == 0 ? response(200, "OK") : redirect_to("/hop/" + QByteArray::number(n - 1));
    }
    if (path == "/loop/a") return redirect_to("/loop/b");
    // The fragment makes this Location differ as text from /loop/a although the same path is
    // requested. The loop must be noticed all the same, after one request per path and method.
    if (path == "/loop/b") return redirect_to("/loop/a#top");
    if (path.startsWith("/away/")) return redirect_to("/away/" + QByteArray::number(path.mid(6).toInt() + 1));
    return response(404, "Not Found");
}

}  // namespace

// Answers every request with `head` and then `drip` every 20 ms, for ever.
class TricklingServer {
public:
    TricklingServer(QByteArray head, QByteArray drip) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this, head, drip] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, drip] {
                    socket->readAll();
                    socket->write(head);
                    // As a child of the socket the timer goes when the socket does, so it cannot
                    // write to a dead one.
                    auto* timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [socket, drip] { socket->write(drip); });
                    timer->start(20);
                });
            }
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

TEST_F(UrlTest, StatusCountsAsSoonAsTheHeadersArrive) {
    // About 15 bytes of the announced 100000000 can arrive in 300 ms, so the box can only report
    // success if the body is not awaited.
    TricklingServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n", "x");
    EXPECT_EQ(run_test(server.url()), "info|接続OK|URLは到達可能です (HTTP 200)\n" + server.url());
}

// Headers that never end: each request still ends at its deadline.
TEST_F(UrlTest, EndlessHeadersEndAtTheDeadline) {
    TricklingServer server("HTTP/1.1 200 OK\r\n", "X-Pad: x\r\n");
    EXPECT_EQ(run_test(server.url()), "warning|接続失敗|URLに接続できませんでした\n" + server.url() +
                                          "\n\n理由: 0.3 秒以内に応答がありませんでした" + FAILED_TAIL);
}

TEST_F(UrlTest, RedirectsAreFollowedOnceEachToTheFinalAnswer) {
    for (int hops : {1, 2, 3, 5, orvane::MAX_REDIRECTS}) {
        fake.prompts.clear();
        LoopbackServer server(redirecting);
        const QString url = server.url(("/hop/" + std::to_string(hops)).c_str());
        EXPECT_EQ(run_test(url), "info|接続OK|URLは到達可能です (HTTP 200)\n" + url) << hops;
        QStringList expected;
        for (int n = hops; n >= 0; --n) expected << QString("HEAD /hop/%1 Mozilla/5.0").arg(n);
        EXPECT_EQ(server.requests, expected) << hops;
    }
}

TEST_F(UrlTest, RedirectLoopsAndEndlessChainsAreReportedAsSuch) {
    const struct {
        const char* path;
        QString reason;
        QStringList hops;  // requested by each method
    } cases[] = {
        {"/loop/a", "リダイレクトが循環しています (HTTP 302 → ", {"/loop/a", "/loop/b"}},
        {"/away/0", "リダイレクトが 10 回を超えました", [] {
             QStringList paths;
             for (int n = 0; n <= orvane::MAX_REDIRECTS; ++n) paths << QString("/away/%1").arg(n);
             return paths;
         }()},
    };
    for (const auto& c : cases) {
        fake.prompts.clear();
        LoopbackServer server(redirecting);
        const QString url = server.url(c.path);
        const QString prompt = run_test(url);
        const QString head = "warning|接続失敗|URLに接続できませんでした\n" + url + "\n\n理由: ";
        EXPECT_TRUE(prompt.startsWith(head + c.reason) && prompt.endsWith(FAILED_TAIL)) << prompt.toStdString();
        // The HEAD chain runs to its failure before GET starts again from the first path: for the
        // loop HEAD a, HEAD b, GET a, GET b.
        QStringList expected;
        for (const char* method : {"HEAD", "GET"})
            for (const QString& hop : c.hops) expected << QString("%1 %2 Mozilla/5.0").arg(method, hop);
        EXPECT_EQ(server.requests, expected) << c.path;
    }
}

// Modal, but not frozen: while the requests run, a wait cursor shows over
// every window and a painted line says what is happening.
TEST_F(UrlTest, AWaitCursorAndACheckingLineShowMeanwhile) {
    struct PaintedTexts : QObject {
        QStringList texts;
        // Returning false lets the label go on to paint itself. The cast needs the filter to be
        // installed on labels only.
        bool eventFilter(QObject* label, QEvent* e) override {
            if (e->type() == QEvent::Paint) texts << static_cast<QLabel*>(label)->text();
            return false;
        }
    } painted;
    QStringList seen;
    // Runs while test_url is waiting for its answer, so it sees the cursor and the line in
    // mid-request; -1 stands for no override cursor.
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
        // A label gets paint events only when it is visible, so the dialog is shown and the tab
        // that holds the entry field is brought to the front.
        d.show();
        auto* tabs = d.findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(d.post_url_field)) tabs->setCurrentIndex(i);  // where the button is
        QApplication::processEvents();
        d.url_check_line->installEventFilter(&painted);
    });
    EXPECT_EQ(prompt, "info|接続OK|URLは到達可能です (HTTP 200)\n" + url);
    EXPECT_EQ(seen.join(" / "), QString("%1|接続を確認しています…|painted").arg(int(Qt::WaitCursor)))
        << seen.join(" / ").toStdString();
}
TEST_F(UrlTest, EntryIsCheckedBeforeAnyRequest) {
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

TEST_F(UrlTest, AnswersAndFailuresAreReported) {
    struct Case {
        const char* name;
        LoopbackServer::Answer answer;
        const char* path;
        QStringList requests;
        QString prompt_head;  // the box up to the URL, or with the reason when it failed
    };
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
             // The Location is a bare path, to be resolved against the URL just requested.
             return path == "/old" ? response(302, "Found", "Location: /new\r\n") : response(200, "OK");
         },
         "/old", {"HEAD /old Mozilla/5.0", "HEAD /new Mozilla/5.0"}, "info|接続OK|URLは到達可能です (HTTP 200)\n"},
        {"both fail", [](auto, auto) { return response(404, "Not Found"); }, "/gone",
         {"HEAD /gone Mozilla/5.0", "GET /gone Mozilla/5.0"}, "warning|接続失敗|URLに接続できませんでした\n"},
        {"never answers", [](auto, auto) { return QByteArray(); }, "/silent",
         {"HEAD /silent Mozilla/5.0", "GET /silent Mozilla/5.0"}, "warning|接続失敗|URLに接続できませんでした\n"},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        LoopbackServer server(c.answer);
        const QString url = server.url(c.path);
        // Blanks around the URL, U+3000 among them, are dropped for the request and in the box,
        // while run_test checks that the field keeps them.
        const QString prompt = run_test("  " + url + " \u3000");
        EXPECT_EQ(server.requests, c.requests) << c.name;
        EXPECT_TRUE(prompt.startsWith(c.prompt_head + url)) << c.name << ": " << prompt.toStdString();
        // A success box has nothing after the URL and must match whole. A failure's reason is left
        // open here.
        if (prompt.startsWith("info"))
            EXPECT_EQ(prompt, c.prompt_head + url) << c.name;
        else
            EXPECT_TRUE(prompt.startsWith(c.prompt_head + url + "\n\n理由: ") && prompt.endsWith(FAILED_TAIL))
                << c.name << ": " << prompt.toStdString();
    }
}

// The reason says in Japanese what failed.
TEST_F(UrlTest, ReasonNamesTheFailure) {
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
        // ASSERT rather than EXPECT, since the cut below counts on both ends being there.
        ASSERT_TRUE(prompt.startsWith(head) && prompt.endsWith(FAILED_TAIL)) << prompt.toStdString();
        // What is left between the fixed head and tail is the reason alone, compared whole so that
        // nothing extra slips in.
        const QString why = prompt.mid(head.size(), prompt.size() - head.size() - FAILED_TAIL.size());
        EXPECT_EQ(why, reason);
    }
}
