#pragma once

#include "util/app_log.h"

#include <QAbstractListModel>
#include <QWidget>

class DialogOverlay;
class QListView;

// The application log's entries for a view, oldest first, at most AppLogger::kHistorySize:
// a new entry past that drops the oldest row, as the logger's own history does. Entries that
// arrive in one round of events go in as one batch.
class AppLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit AppLogModel(AppLogger &logger, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: "[level] | HH:mm:ss | message"; ForegroundRole: the level's colour.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString entryText(const AppLogEntry &entry);
    // Verbose in yellow; the other levels in the viewer's own colours.
    static QColor levelColor(const QString &level);

private:
    void append(const AppLogEntry &entry);
    void flush();

    QList<AppLogEntry> m_entries;
    QList<AppLogEntry> m_pending;
};

// The in-application log viewer over the process's logger, on a dark scheme of its own. The
// entries are shown as plain text, never as markup.
class LogViewer : public QWidget
{
    Q_OBJECT
public:
    explicit LogViewer(AppLogger &logger, QWidget *parent = nullptr);

    AppLogModel *model() const { return m_model; }
    QListView *view() const { return m_view; }

private:
    AppLogModel *m_model;
    QListView *m_view;
};

// The "applicationLog" dialog: the viewer over appLogger() in 800 by 800, one "close"
// button. Returns at once.
DialogOverlay *openLogView(QWidget *context);
