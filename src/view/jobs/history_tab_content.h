#pragma once

#include "model/job.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class HistoryTableModel;
class QTableView;

// One tab of the history viewer: the runs of one job in a table, read from the local
// store when the tab is made and again after each deletion. A run is deleted with the
// bin button of its row.
class HistoryTabContent : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryTabContent(Job job, QWidget *parent = nullptr);

    const Job &job() const { return m_job; }
    HistoryTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // True once the first read has arrived.
    bool isRead() const { return m_reads > 0; }
    int readCount() const { return m_reads; }

    // Reads the tab's runs again (after a deletion; the store runs requests in order).
    void reloadHistory();
    // Deletes one run, then reads again.
    void deleteRun(qint64 historyId);

Q_SIGNALS:
    void historyRead();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> readHistory();
    // Shares the spare width among the first seven columns by their grow factors.
    void fitColumns();
    int startWidth(int column) const;

    Job m_job;
    HistoryTableModel *m_model;
    QTableView *m_table;
    int m_reads = 0;
    bool m_userResized = false;
    bool m_fitting = false;
};
