#pragma once

#include <QObject>

// Turns the operating system's requests to end the process into a Qt signal on the event loop:
// SIGTERM, SIGINT and SIGHUP on Unix (a logout, Ctrl+C in the terminal that started us, a
// closed terminal), the console's close, logoff and shutdown events on Windows. Without it
// those end the process on the spot and skip the quit flow, which is what stops the embedded
// engine.
class QuitSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // The process's one watcher; its handlers are installed on first use, on the thread of the
    // application object.
    static QuitSignalWatcher &instance();

Q_SIGNALS:
    // Once per request; a second Ctrl+C while the quit runs arrives as a second signal.
    void quitRequested(int signalNumber);

private:
    QuitSignalWatcher();
    void install();
    void readPending();

    int m_readFd = -1;
};
