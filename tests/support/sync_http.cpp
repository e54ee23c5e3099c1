/*
 * Sends one JSON POST over a fresh socket, gathers the raw reply with the socket's own blocking
 * waits, then splits off status and body and undoes chunking. A reply that never reached the blank
 * line after its headers comes back with status 0.
 */
#include "support/sync_http.h"

#include <QElapsedTimer>
#include <QTcpSocket>

SyncHttpReply syncPost(const QString &host, int port, const QString &path, const QByteArray &authorization,
    const QByteArray &body, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host.toUtf8() + "\r\n";
    if (!authorization.isEmpty())
        request += "Authorization: " + authorization + "\r\n";
    // "Connection: close" matters to the loop below: a reply without a Content-Length, such as a
    // chunked one, ends it only by the server closing or by the timeout.
    request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    socket.write(request);
    QByteArray response;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() || socket.waitForReadyRead(100))
            response += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState && !socket.bytesAvailable())
            break;
        const int headerEnd = response.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QByteArray head = response.left(headerEnd).toLower();
            const int at = head.indexOf("content-length:");
            if (at >= 0) {
                const int lineEnd = head.indexOf("\r\n", at);
                // 15 is the length of "content-length:". When it is the last header no line end
                // follows, and -1 takes the rest.
                const int length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
                if (response.size() >= headerEnd + 4 + length)
                    break;
            }
        }
    }
    SyncHttpReply out;
    const int headerEnd = response.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return out;
    const QList<QByteArray> statusLine = response.left(response.indexOf("\r\n")).split(' ');
    out.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    out.body = response.mid(headerEnd + 4);
    if (response.left(headerEnd).toLower().contains("transfer-encoding: chunked")) {
        QByteArray plain, chunked = out.body;
        int pos = 0;
        while (pos < chunked.size()) {
            const int lineEnd = chunked.indexOf("\r\n", pos);
            if (lineEnd < 0)
                break;
            bool ok = false;
            const int size = chunked.mid(pos, lineEnd - pos).trimmed().toInt(&ok, 16);
            if (!ok || size == 0)
                break;
            plain += chunked.mid(lineEnd + 2, size);
            // Steps over size line, data and trailing line end: in "5\r\nhello\r\n0\r\n" lineEnd
            // is 1, the data starts at 3 and pos becomes 10, the "0" that ends the walk.
            pos = lineEnd + 2 + size + 2;
        }
        out.body = plain;
    }
    return out;
}
