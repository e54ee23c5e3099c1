#pragma once

#include "controller/fetch_remote_list.h"
#include "model/usage_sections.h"
#include "view/remote/remote_card_measures.h"

#include <QList>
#include <QWidget>

#include <optional>

class ProgressRing;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QPieSeries;
class QPushButton;
class QVBoxLayout;
class UsageFigureLine;

// The usage area of a remote card (makeChart): a progress ring while the answer is pending,
// "Not measured" when it failed, timed out or reports nothing (with the reason of a failure), otherwise a figure line
// per reported value and, on the normal card, the pie chart above them. The pie (a Qt Charts view, the one costly part
// of a card) is made when the area is first painted, so the cards scrolled out of sight cost nothing until they come
// into view.
class RemoteUsageView : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { pending, measured, notMeasured };
    static constexpr int kHoleRadius = 25;
    static constexpr int kRingWidth = 15;
    // Between the ring and a section's title outside it.
    static constexpr int kTitleGap = 3;

    RemoteUsageView(bool compact, QWidget *parent = nullptr);

    void setPending();
    void setUsage(const StorageUsage &usage);
    void setMeasures(const RemoteCardMeasures &measures);

    Phase phase() const { return m_phase; }
    QList<UsageFigureLine *> figureLines() const { return m_lines; }
    QLabel *notMeasuredLabel() const { return m_notMeasured; }
    // Under "Not measured" on the normal card when the request failed: its reason whole,
    // and the button that asks the engine again. Null otherwise.
    QLabel *failureLabel() const { return m_failure; }
    QPushButton *measureAgainButton() const { return m_measureAgain; }
    // The pie; null before the area is painted with an answer, on the compact card, and for an
    // answer without sections.
    QChartView *chartView() const { return m_chartView; }
    QPieSeries *pieSeries() const { return m_series; }
    // The pie the answer calls for, made or not.
    std::optional<UsagePie> pie() const { return m_pie; }
    // Makes the pie that the first paint asked for; false when none waits any more.
    bool makeWaitingChart();
    // The sections' titles over the ring, in the sections' order.
    QList<QGraphicsSimpleTextItem *> sectionTitles() const { return m_titles; }

Q_SIGNALS:
    void measureAgainRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clear();
    void buildChart();
    void fitPie();
    void placeTitles();

    bool m_compact;
    Phase m_phase = Phase::pending;
    RemoteCardMeasures m_measures;
    QVBoxLayout *m_column;
    ProgressRing *m_ring = nullptr;
    QLabel *m_notMeasured = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_measureAgain = nullptr;
    QList<UsageFigureLine *> m_lines;
    std::optional<UsagePie> m_pie;
    bool m_chartQueued = false;
    QChartView *m_chartView = nullptr;
    QPieSeries *m_series = nullptr;
    QList<QGraphicsSimpleTextItem *> m_titles;
};
