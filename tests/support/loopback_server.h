#pragma once

// HTTP servers on the loopback interface, for the URL check and its probe.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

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

inline QByteArray response(int status, const char* reason, const QByteArray& extra = {}) {
    return QString("HTTP/1.1 %1 %2\r\nContent-Length: 2\r\nConnection: close\r\n").arg(status).arg(reason).toUtf8() +
           extra + "\r\nok";
}

// Bound and released at once, so nothing listens there.
inline quint16 closed_port() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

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

// A server whose /hop/N redirects to /hop/N-1 and /hop/0 answers; /loop/a
// and /loop/b send each other back and forth; /away/N always goes further.
inline QByteArray redirecting(const QByteArray&, const QByteArray& path) {
    auto redirect_to = [](const QByteArray& where) { return response(302, "Found", "Location: " + where + "\r\n"); };
    if (path.startsWith("/hop/")) {
        const int n = path.mid(5).toInt();
        return n == 0 ? response(200, "OK") : redirect_to("/hop/" + QByteArray::number(n - 1));
    }
    if (path == "/loop/a") return redirect_to("/loop/b");
    if (path == "/loop/b") return redirect_to("/loop/a#top");
    if (path.startsWith("/away/")) return redirect_to("/away/" + QByteArray::number(path.mid(6).toInt() + 1));
    return response(404, "Not Found");
}
