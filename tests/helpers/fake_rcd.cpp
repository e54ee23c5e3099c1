// A stand-in for `rclone rcd` that tests start as the engine executable: it listens where
// "--rc-addr=127.0.0.1:<port>" says and answers core/version, but its core/pid answer
// carries no pid, as a program that only pretends to be the engine would answer.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int port = 0;
    for (const QString &argument : app.arguments())
        if (argument.startsWith(QLatin1String("--rc-addr=127.0.0.1:")))
            port = argument.section(QLatin1Char(':'), -1).toInt();
    QTcpServer server;
    if (port <= 0 || !server.listen(QHostAddress::LocalHost, quint16(port)))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->readAll();
                const QByteArray body = request.contains("/core/version")
                    ? QByteArrayLiteral("{\"version\":\"v1.60.1\",\"os\":\"linux\"}")
                    : QByteArrayLiteral("{}");
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return app.exec();
}
