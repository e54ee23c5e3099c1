#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

// A scripted HTTP endpoint on loopback for the failures a real engine can't produce
// (time-outs, malformed answers, 500s). Records every request; answers each path from
// its script, the last scripted answer repeating, and 404 for unscripted paths.
class FakeEngine : public QObject
{
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body = "{}";
        int delayMs = 0;
        QByteArray contentType = "application/json";
        bool dropConnection = false; // close without answering
        // 0 or more: send the headers and only this many bytes of the body, then drop.
        int bodyBreaksOffAfter = -1;
        // The headers go out at once, the body this much later.
        int bodyDelayMs = 0;
    };
    struct Request {
        QString method;
        QString path; // "/core/version"
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    explicit FakeEngine(QObject *parent = nullptr);
    ~FakeEngine() override;
    bool listen(); // on 127.0.0.1, a free port
    bool listen(int port); // on 127.0.0.1, that port
    int port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Makes this endpoint, without an account, the selected connection of the process and
    // rebuilds API's shared address and authorization.
    void select() const;

    // Appends one answer for "/<endpoint>" (the last one repeats).
    void script(const QString &endpoint, Response response);
    void script(const QString &endpoint, int status, const QByteArray &body, int delayMs = 0);
    void clearScripts()
    {
        m_scripts.clear();
        m_answerers.clear();
    }
    // Answers every request to "/<endpoint>" from what it asks (a listing by its folder),
    // in place of a script.
    void answer(const QString &endpoint, std::function<Response(const Request &)> answerer);

    // Keep-alive: answers leave the connection open for the next request.
    void setKeepAlive(bool on) { m_keepAlive = on; }
    // Connections accepted since the start.
    int connectionCount() const { return m_connections; }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &endpoint) const;
    void clearRequests() { m_requests.clear(); }

private:
    void onConnection();
    void handle(QTcpSocket *socket);
    Response next(const QString &path);

    QTcpServer m_server;
    QHash<QString, QList<Response>> m_scripts;
    QHash<QString, std::function<Response(const Request &)>> m_answerers;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    bool m_keepAlive = false;
    int m_connections = 0;
};
