#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include "dialogs/settings/settings_dialog.h"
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
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept_next(); });
    }
    QString url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    QStringList requests;  // "METHOD path UA"

private:
    void accept_next() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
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
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QByteArray agent;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) agent = line.mid(11).trimmed();
        requests << QString("%1 %2 %3").arg(first.value(0), first.value(1), agent);
        const QByteArray response = answer_(first.value(0), first.value(1));
        if (response.isEmpty()) return;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    Answer answer_;
};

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

const QString FAILED_TAIL = "\n\n※ ネット未接続でもブラウザで開くことは可能です。";

struct UrlTest : ::testing::Test {
    TempDir dir;
    FakeServices fake;

    // Runs the URL test on `entry` and returns the one message box it showed.
    QString run_test(const QString& entry) {
        orvane::SettingsStore store(dir / "config.json", Config{{"wm_type", "none"}});
        SettingsDialog d(nullptr, store, fake.services(dir / "config.json"), {});
        d.url_timeout_ms = 300;
        d.v_url->setText(entry);
        d.test_url();
        EXPECT_EQ(fake.prompts.size(), 1) << fake.prompts.join(" / ").toStdString();
        EXPECT_EQ(d.v_url->text(), entry);
        return fake.prompts.value(0);
    }
};

}  // namespace

// Answers every request with a 200 header and then a body that trickles in
// a byte at a time and never ends.
class TricklingServer {
public:
    TricklingServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
                    auto* drip = new QTimer(socket);
                    QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                    drip->start(20);
                });
            }
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

TEST_F(UrlTest, StatusCountsAsSoonAsTheHeadersArrive) {
    TricklingServer server;
    EXPECT_EQ(run_test(server.url()), "info|接続OK|URLは到達可能です (HTTP 200)\n" + server.url());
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
        const QString prompt = run_test("  " + url + " \u3000");
        EXPECT_EQ(server.requests, c.requests) << c.name;
        EXPECT_TRUE(prompt.startsWith(c.prompt_head + url)) << c.name << ": " << prompt.toStdString();
        if (prompt.startsWith("info"))
            EXPECT_EQ(prompt, c.prompt_head + url) << c.name;
        else
            EXPECT_TRUE(prompt.startsWith(c.prompt_head + url + "\n\n理由: ") && prompt.endsWith(FAILED_TAIL))
                << c.name << ": " << prompt.toStdString();
    }
}

TEST_F(UrlTest, ReasonNamesTheFailure) {
    const QString refused = QString("http://127.0.0.1:%1/").arg(closed_port());
    LoopbackServer silent([](auto, auto) { return QByteArray(); });
    LoopbackServer missing([](auto, auto) { return response(404, "Not Found"); });
    const std::vector<std::pair<QString, QString>> cases = {
        {refused, "refused"},
        {silent.url("/"), "timed out"},
        {missing.url("/"), "Not Found"},
    };
    for (const auto& [url, reason] : cases) {
        fake.prompts.clear();
        const QString prompt = run_test(url);
        const QString head = "warning|接続失敗|URLに接続できませんでした\n" + url + "\n\n理由: ";
        ASSERT_TRUE(prompt.startsWith(head) && prompt.endsWith(FAILED_TAIL)) << prompt.toStdString();
        const QString why = prompt.mid(head.size(), prompt.size() - head.size() - FAILED_TAIL.size());
        EXPECT_TRUE(why.contains(reason, Qt::CaseInsensitive)) << why.toStdString();
    }
}
