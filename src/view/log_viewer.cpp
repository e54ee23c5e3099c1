/*
 * Feeds log entries into a list view and opens that view in a dialog. The model starts from a copy
 * of the logger's history; later entries reach append(), wait in m_pending and enter the rows in
 * flush() on a later turn of the event loop. Row changes after construction go through flush(),
 * which keeps the model within the history limit.
 */
#include "view/log_viewer.h"

#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/shown_text.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

const QColor kViewerBackground = QColor::fromRgba(0xFF212121);
const QColor kViewerText = QColor::fromRgba(0xFFE0E0E0);

} // namespace

AppLogModel::AppLogModel(AppLogger &logger, QObject *parent)
    : QAbstractListModel(parent)
    , m_entries(logger.history())
{
    connect(&logger, &AppLogger::entryAdded, this, &AppLogModel::append);
}

int AppLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AppLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const AppLogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return entryText(entry);
    case Qt::ForegroundRole: return levelColor(entry.level);
    default: return {};
    }
}

QString AppLogModel::entryText(const AppLogEntry &entry)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside the message stays
    // as it is. An info entry reads "[info] | 09:05:03 | done".
    return QStringLiteral("[%1] | %2 | %3")
        .arg(entry.level, entry.time.toString(QStringLiteral("HH:mm:ss")), entry.message);
}

QColor AppLogModel::levelColor(const QString &level)
{
    if (level == QLatin1String("verbose"))
        return QColor::fromRgba(0xFFFFEB3B);
    if (level == QLatin1String("error") || level == QLatin1String("critical"))
        return QColor::fromRgba(0xFFF44336);
    if (level == QLatin1String("warning"))
        return QColor::fromRgba(0xFFFF9800);
    if (level == QLatin1String("info"))
        return QColor::fromRgba(0xFF42A5F5);
    // The comparisons are exact and case-sensitive; a level that matches none of them ends up
    // grey.
    return QColor::fromRgba(0xFF9E9E9E);
}

void AppLogModel::append(const AppLogEntry &entry)
{
    m_pending.append(entry);
    // Only the first waiting entry starts the timer; those that follow before it fires share the
    // same flush.
    if (m_pending.size() == 1)
        QTimer::singleShot(0, this, &AppLogModel::flush);
}

void AppLogModel::flush()
{
    QList<AppLogEntry> batch = std::exchange(m_pending, {});
    if (batch.isEmpty())
        return;
    const qsizetype limit = AppLogger::kHistorySize;
    // A batch this large replaces every row. The arithmetic below could otherwise ask to remove
    // more rows than exist, so the newest `limit` entries go in through a reset.
    if (batch.size() >= limit) {
        beginResetModel();
        m_entries = batch.mid(batch.size() - limit);
        endResetModel();
        return;
    }
    // If the limit were 1000, 990 rows and a batch of 30 would overflow by 20: rows 0 to 19 go,
    // and the batch becomes rows 970 to 999.
    const qsizetype overflow = m_entries.size() + batch.size() - limit;
    if (overflow > 0) {
        beginRemoveRows({}, 0, int(overflow - 1));
        m_entries.remove(0, overflow);
        endRemoveRows();
    }
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + batch.size() - 1));
    m_entries.append(batch);
    endInsertRows();
}

LogViewer::LogViewer(AppLogger &logger, QWidget *parent)
    : QWidget(parent)
    , m_model(new AppLogModel(logger, this))
    , m_view(new QListView(this))
{
    setObjectName(QStringLiteral("LogViewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setWordWrap(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, kViewerBackground);
    palette.setColor(QPalette::Text, kViewerText);
    m_view->setPalette(palette);
    // The newest entries are the last rows, so the viewer opens at the end.
    m_view->scrollToBottom();
}

DialogOverlay *openLogView(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *title = new QLabel(texts->applicationLog());
    title->setTextFormat(Qt::PlainText);
    auto *viewer = new LogViewer(appLogger());
    viewer->setFixedSize(800, 800);
    auto *close = new QPushButton(asWritten(texts->close()));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    auto *dialog = new CustomDialog(title, viewer, { close });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    // The overlay may be null, and then there is nothing to finish. As the connection's context,
    // it also ends the connection when it is destroyed.
    if (overlay)
        QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}
