// Loaded into the application under test with LD_PRELOAD, so that a test can read what a real
// start of the application shows without any hook in the application itself. Once the ribbon
// and the status bar's connection text are on show, it writes the texts of every visible
// widget of that window, one a line, to the file TARNWICK_TEXT_PROBE names; before that, at the
// window's first show, the texts of that first frame to the same name with ".first" added.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace
{

QStringList visibleTexts(QWidget *window)
{
    QStringList texts;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window))
            continue;
        QStringList own { w->accessibleName(), w->toolTip() };
        if (auto *label = qobject_cast<QLabel *>(w))
            own << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            own << button->text();
        for (const QString &text : own)
            if (!text.trimmed().isEmpty())
                texts << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return texts;
}

void write(const QString &path, const QStringList &texts)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(texts.join(QLatin1Char('\n')).toUtf8());
    file.close();
    QFile::remove(path);
    file.rename(path);
}

void startProbe()
{
    const QString path = qEnvironmentVariable("TARNWICK_TEXT_PROBE");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(qApp);
    auto firstWritten = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, path, firstWritten] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (!*firstWritten) {
                write(path + QStringLiteral(".first"), visibleTexts(window));
                *firstWritten = true;
            }
            auto *ribbon = window->findChild<QWidget *>(QStringLiteral("MainMenuBar"));
            auto *connection = window->findChild<QLabel *>(QStringLiteral("connectionText"));
            if (!ribbon || !ribbon->isVisible() || !connection || connection->text().isEmpty())
                continue;
            write(path, visibleTexts(window));
            timer->stop();
            return;
        }
    });
    // Often enough to catch the first frame shown.
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
