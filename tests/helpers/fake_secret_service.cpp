// A secret service that takes the bus name of the desktop keyring and never answers, as a
// keyring does while its unlock prompt waits for a user who is not there. It prints
// "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>

class SilentService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Taken, never answered.
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentService service;
    if (!bus.registerVirtualObject(QStringLiteral("/"), &service, QDBusConnection::SubPath))
        return 1;
    if (!bus.registerService(QStringLiteral("org.freedesktop.secrets")))
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
