#pragma once

// A stand-in for the public cadastral map service on 127.0.0.1: each request path gets the reply
// the test set for it (404 for any other), or no reply at all, to run into the client's timeout.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class MapServiceServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool silent = false; // the connection stays open without a byte
    };

    MapServiceServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    // The request format of URL.txt: the path "/plots/" and the number.
    QString Format() const { return QStringLiteral("http://127.0.0.1:%1/plots/%s?f=json").arg(serverPort()); }

    // path: the encoded path the client asks for ("/plots/76%3A01%3A0000001%3A0001").
    void Set(const QString& path, const Reply& reply) { m_replies.insert(path, reply); }
    void SetJson(const QString& path, const QByteArray& body) { Set(path, Reply{200, body, false}); }

    QStringList paths;      // what was asked, in order
    QStringList userAgents; // the user agent of each request

private:
    void answer(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        buffer.clear();
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QString target = QString::fromLatin1(first.value(1));
        const QString path = target.left(target.indexOf(u'?') < 0 ? target.size() : target.indexOf(u'?'));
        paths << path;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) userAgents << QString::fromLatin1(line.mid(11).trimmed());
        const Reply reply = m_replies.value(path, Reply{404, "{\"error\":\"not found\"}", false});
        if (reply.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n" +
                          "Content-Type: application/json; charset=utf-8\r\n" +
                          "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n" +
                          "Connection: close\r\n\r\n";
        socket->write(head + reply.body);
        socket->disconnectFromHost();
    }

    QHash<QString, Reply> m_replies;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
