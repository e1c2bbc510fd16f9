#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: answers every request with one canned answer, or
// drops the connection, and records what it was asked.
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace quillet::test {

class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray head; // request line and headers
    };

    LocalHttpServer() {
        connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return listening_; }
    // The base address of the endpoint, ending with a slash.
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/releases/").arg(server_.serverPort());
    }

    // Every request is answered with this status and body.
    void answer(int status, const QByteArray& body,
                const QByteArray& type = QByteArrayLiteral("application/json")) {
        status_ = status;
        body_ = body;
        type_ = type;
        drop_ = false;
    }
    // Every request's connection is closed without an answer.
    void dropConnections() { drop_ = true; }
    // Runs when a request arrives, before it is answered.
    std::function<void(const Request&)> onRequest;

    const QList<Request>& requests() const { return requests_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!buffer->contains("\r\n\r\n")) return;
                const Request request{buffer->left(buffer->indexOf("\r\n\r\n"))};
                buffer->clear();
                requests_.append(request);
                if (onRequest) onRequest(request);
                if (drop_) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\n";
                reply += "Content-Type: " + type_ + "\r\n";
                reply += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
                reply += "Connection: close\r\n\r\n" + body_;
                socket->write(reply);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer server_;
    bool listening_ = false;
    int status_ = 200;
    QByteArray body_;
    QByteArray type_;
    bool drop_ = false;
    QList<Request> requests_;
};

} // namespace quillet::test
