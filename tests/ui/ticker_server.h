#pragma once

// For the news ticker's tests: a server of the announcement file, and announcements current at a fixed
// moment.
#include "news/ticker_text.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

// A web server on 127.0.0.1 that answers every request with one file, for the ticker's download.
class TickerServer {
public:
    // `headers`: more header lines, each ending in CRLF.
    explicit TickerServer(QByteArray body, QByteArray headers = {})
        : m_body(std::move(body)), m_headers(std::move(headers)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Serve(); });
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string Address() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/tickertext/ticker.txt";
    }
    const std::vector<QByteArray>& Requests() const { return m_requests; }

private:
    void Serve() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_pending[socket] += socket->readAll();
                if (!m_pending[socket].contains("\r\n\r\n"))
                    return;
                m_requests.push_back(m_pending[socket].left(m_pending[socket].indexOf("\r\n")));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n" +
                              m_headers + "Content-Length: " + QByteArray::number(m_body.size()) +
                              "\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_headers;
    std::vector<QByteArray> m_requests;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

// A web server on 127.0.0.1 that sends every request on to `target` (302 Found).
class RedirectServer {
public:
    explicit RedirectServer(std::string target) : m_target(std::move(target)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(m_target) +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string Address() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/tickertext/ticker.txt";
    }

private:
    QTcpServer m_server;
    std::string m_target;
};

// A web server on 127.0.0.1 that takes every request and then answers slowly: the headers and one
// byte of the body every `byteEveryMs` (never, for 0), the way a stalled or hostile server does.
class TricklingServer {
public:
    explicit TricklingServer(int byteEveryMs) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    ++m_requests;
                });
                m_sockets.emplace_back(socket);
            }
        });
        if (byteEveryMs > 0) {
            QObject::connect(&m_trickle, &QTimer::timeout, [this] {
                for (QTcpSocket* socket : m_sockets) {
                    if (!m_started.contains(socket))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                      "Content-Length: 60000\r\n\r\n");
                    m_started.insert(socket);
                    socket->write("\n");
                }
            });
            m_trickle.start(byteEveryMs);
        }
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string Address() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/tickertext/ticker.txt";
    }
    int Requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QTimer m_trickle;
    std::vector<QTcpSocket*> m_sockets; // children of the server
    std::set<QTcpSocket*> m_started;
    int m_requests = 0;
};

// The announcement file's date line for the moment `at`, in the local time the file is read in.
inline QByteArray DateLine(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

// A fixed "now" in the middle of a minute, and records current around it.
struct TickerClock {
    std::time_t now = [] {
        std::tm noon{};
        noon.tm_year = 125;
        noon.tm_mon = 5;
        noon.tm_mday = 1;
        noon.tm_hour = 12;
        noon.tm_min = 30;
        return TickerTimeToEpoch(noon);
    }();
    QByteArray Record(const char* category, const char* text, int duration) const {
        return DateLine(now - 3600) + "\r\n" + DateLine(now + 3600) + "\r\n" + QByteArray::number(duration) +
               "\r\n" + category + "\r\n" + text + "\r\n";
    }
};
