// Another program's drag of local files, as a desktop file manager makes it: a small
// window that offers the files named on the command line as text/uri-list the moment the
// pointer drags out of it, through the platform's own drag protocol.
//
//   tarnwick_uri_list_drag_source [--at X,Y] [--move] FILE...
//
// Prints "ready X Y W H" (the window's global geometry) once it is shown and can be
// grabbed, then "dropped copy|move|none" when the drag ends, and exits. --move offers
// Copy and Move with Move proposed, as a file manager does for files on the same disk;
// without it only Copy is offered.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace
{

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class DragSource : public QWidget
{
public:
    DragSource(QList<QUrl> urls, bool offerMove)
        : m_urls(std::move(urls))
        , m_offerMove(offerMove)
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setFixedSize(220, 140);
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, QColor(0x90, 0xCA, 0xF9));
        setPalette(shade);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressPos = event->position().toPoint();
        m_pressed = event->button() == Qt::LeftButton;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed
            || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_pressed = false;
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction done = m_offerMove ? drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction)
                                                : drag->exec(Qt::CopyAction, Qt::CopyAction);
        say(QStringLiteral("dropped ")
            + (done == Qt::CopyAction        ? QStringLiteral("copy")
                    : done == Qt::MoveAction ? QStringLiteral("move")
                                             : QStringLiteral("none")));
        // The drop's target reads the files from this program after the release: it stays
        // until the drag's transaction ends (the platform then deletes the drag).
        if (!drag) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        connect(drag, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        QTimer::singleShot(std::chrono::seconds(30), qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> m_urls;
    bool m_offerMove;
    QPoint m_pressPos;
    bool m_pressed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QPoint at(0, 0);
    bool offerMove = false;
    QList<QUrl> urls;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--at") && !args.isEmpty()) {
            const QStringList xy = args.takeFirst().split(QLatin1Char(','));
            at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        } else if (arg == QLatin1String("--move")) {
            offerMove = true;
        } else {
            urls.append(QUrl::fromLocalFile(arg));
        }
    }
    if (urls.isEmpty()) {
        std::fputs("usage: tarnwick_uri_list_drag_source [--at X,Y] [--move] FILE...\n", stderr);
        return 2;
    }
    DragSource source(urls, offerMove);
    source.move(at);
    source.show();
    // Ready once the window manager has placed and shown it: the geometry is then final.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &source, [&] {
        if (!source.windowHandle() || !source.windowHandle()->isExposed())
            return;
        poll.stop();
        const QRect area(source.mapToGlobal(QPoint(0, 0)), source.size());
        say(QStringLiteral("ready %1 %2 %3 %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
    });
    poll.start(20);
    return app.exec();
}
