#pragma once

#include "model/job.h"
#include "model/settings_state.h"
#include "support/real_engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class CoreTransferredNotifier;
class JobStatsByJobIdNotifier;
class JobStatusNotifier;

// The job, remote, mount and transfer screens as a user first meets them, each in the window
// it opens in, filled from a real engine: stored remotes (an alias, a local one, an SFTP one
// with a saved password), saved jobs with a child and a history, a slowed copy in transfer,
// finished transfers and log rows. The texts, contrast and screenshot tests open them by
// name in every language and theme.
class ScreenGallery
{
public:
    ScreenGallery();
    ~ScreenGallery();

    // Starts the engine and arranges what the screens show; false with `error` filled.
    bool setUp(QString *error);
    // Ends the slowed transfer.
    void tearDown();

    // Every screen, in the order the tests take them.
    static QStringList screenNames();

    // Makes `language` the interface language, with its fonts.
    static void applyLanguage(UILanguage language);
    // The light or dark theme of a theme colour, applied at once (no blending).
    static void applyTheme(bool dark, quint32 themeColor = 0xFF2196F3);
    // A short name for file names: "de", "zh_TW".
    static QString languageTag(UILanguage language);

    // A window of the main window's default size, on which one screen opens.
    static std::unique_ptr<QWidget> makeWindow();
    // Opens the screen on `window` and waits until it shows what it loads; returns the widget
    // that holds the screen's own texts (a dialog's card, the monitor panel), or null after a
    // failed check.
    QWidget *open(const QString &name, QWidget *window);
    // The user's own paths and names the screens show (storage rows, tab labels): a screen may
    // cut them, with the whole text in a tooltip.
    QStringList userTexts() const;
    // Closes the dialogs open() opened on `window`.
    static void close(QWidget *window);

private:
    QWidget *openJobEditor(QWidget *window, int step);
    QWidget *openJobManager(QWidget *window);
    QWidget *openHistory(QWidget *window);
    QWidget *openWizardOptions(QWidget *window, const QString &backend);
    QWidget *openRemoteManager(QWidget *window);
    QWidget *openMountDialog(QWidget *window);
    QWidget *openMonitor(QWidget *window, int tab);
    QWidget *openSettings(QWidget *window);
    QWidget *openPicker(QWidget *window);

    QTemporaryDir m_dir;
    RealEngine m_engine;
    Job m_parentJob;
    Job m_childJob;
    Job m_bothWays;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    qint64 m_slowJob = -1;
};
