#include "view/remote/remote_usage_view.h"

#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/components/progress_ring.h"
#include "view/components/wrapped_text_label.h"
#include "view/remote/usage_figure_line.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include <l10n/app_localizations.h>

namespace
{

// The pies waiting to be made, one per turn of the event loop: a Qt Charts view takes a few
// milliseconds, and a screenful of cards painted at once must not add them up.
QList<QPointer<RemoteUsageView>> &waitingCharts()
{
    static QList<QPointer<RemoteUsageView>> waiting;
    return waiting;
}

QTimer &chartMaker()
{
    static QTimer *timer = [] {
        auto *t = new QTimer;
        t->setSingleShot(true);
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [t] {
            while (!waitingCharts().isEmpty()) {
                const QPointer<RemoteUsageView> view = waitingCharts().takeFirst();
                if (view && view->makeWaitingChart())
                    break;
            }
            if (!waitingCharts().isEmpty())
                t->start();
        });
        return t;
    }();
    return *timer;
}

QString usageLabel(UsageKind kind)
{
    const auto texts = localizationProvider().value();
    switch (kind) {
    case UsageKind::used: return texts->used();
    case UsageKind::free: return texts->free();
    case UsageKind::other: break;
    }
    return texts->other();
}

} // namespace

RemoteUsageView::RemoteUsageView(bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("usageArea"));
    m_column->setContentsMargins(0, 2, 0, 2);
    m_column->setSpacing(2);

    setPending();
}

void RemoteUsageView::clear()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_ring = nullptr;
    m_notMeasured = nullptr;
    m_failure = nullptr;
    m_measureAgain = nullptr;
    m_lines.clear();
    m_pie.reset();
    m_chartQueued = false;
    m_chartView = nullptr;
    m_series = nullptr;
    m_titles.clear();
}

void RemoteUsageView::setPending()
{
    clear();
    m_phase = Phase::pending;
    m_ring = new ProgressRing(3, 24, this);
    m_column->addStretch(1);
    m_column->addWidget(m_ring, 0, Qt::AlignCenter);
    m_column->addStretch(1);
}

void RemoteUsageView::setUsage(const StorageUsage &usage)
{
    clear();
    const QList<UsageFigure> figures = usage.timedOut() ? QList<UsageFigure>() : usageFigures(usage.about);
    if (figures.isEmpty()) {
        // A time-out, a refusal and an answer without figures all say the same to the user.
        m_phase = Phase::notMeasured;
        m_notMeasured = new QLabel(localizationProvider().value()->notMeasured(), this);
        m_notMeasured->setObjectName(QStringLiteral("notMeasured"));
        m_notMeasured->setAlignment(Qt::AlignCenter);
        m_column->addStretch(1);
        m_column->addWidget(m_notMeasured, 0, Qt::AlignCenter);
        if (usage.failed()) {
            // The engine's reason whole ("… ssh: handshake failed: …"): the user must see
            // whether the password or the address is wrong before asking again.
            m_notMeasured->setToolTip(usage.error);
            if (!m_compact) {
                m_failure = new WrappedTextLabel(usage.error, this);
                m_failure->setObjectName(QStringLiteral("usageFailure"));
                m_failure->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                m_failure->setToolTip(usage.error);
                m_failure->setForegroundRole(QPalette::PlaceholderText);
                m_column->addWidget(m_failure);
                m_measureAgain = new QPushButton(localizationProvider().value()->measureAgain(), this);
                m_measureAgain->setObjectName(QStringLiteral("measureAgain"));
                m_measureAgain->setFlat(true);
                m_measureAgain->setCursor(Qt::PointingHandCursor);
                connect(m_measureAgain, &QPushButton::clicked, this, &RemoteUsageView::measureAgainRequested);
                m_column->addWidget(m_measureAgain, 0, Qt::AlignCenter);
            }
        }
        m_column->addStretch(1);
        setMeasures(m_measures);
        return;
    }
    m_phase = Phase::measured;
    if (!m_compact)
        m_pie = usagePie(usage.about);
    // Centred without a pie; with one, the pie takes the height the lines leave.
    if (!m_pie)
        m_column->addStretch(1);
    for (const UsageFigure &figure : figures) {
        auto *line = new UsageFigureLine(usageLabel(figure.kind), figure.bytes, usageColor(figure.kind), this);
        m_lines.append(line);
        m_column->addWidget(line, 0, Qt::AlignHCenter);
    }
    if (!m_pie)
        m_column->addStretch(1);
    else
        m_column->insertStretch(0, 1); // the pie's place until it is made
    setMeasures(m_measures);
    update();
}

void RemoteUsageView::setMeasures(const RemoteCardMeasures &measures)
{
    m_measures = measures;
    for (UsageFigureLine *line : std::as_const(m_lines))
        line->setMeasures(measures);
    if (m_notMeasured) {
        QFont font = m_notMeasured->font();
        font.setPixelSize(measures.baseSize);
        m_notMeasured->setFont(font);
    }
    if (m_series) {
        QFont font = this->font();
        font.setPixelSize(std::max(7, qRound(measures.textSize()) - 3));
        for (QGraphicsSimpleTextItem *title : std::as_const(m_titles))
            title->setFont(font);
        fitPie();
    }
}

void RemoteUsageView::paintEvent(QPaintEvent *)
{
    // Seen for the first time with its answer: the pie comes next, out of this paint.
    if (m_pie && !m_chartView && !m_chartQueued) {
        m_chartQueued = true;
        waitingCharts().append(this);
        chartMaker().start();
    }
}

bool RemoteUsageView::makeWaitingChart()
{
    if (!m_chartQueued || m_chartView || !m_pie)
        return false;
    buildChart();
    return true;
}

void RemoteUsageView::buildChart()
{
    m_chartQueued = false;
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));

    m_series = new QPieSeries;
    const QColor gap = palette().color(QPalette::Window);
    for (const UsageSection &section : m_pie->sections) {
        QPieSlice *slice = m_series->append(section.title, section.percent);
        slice->setColor(usageColor(section.kind));
        // The gap between sections is each section's border in the colour of the ground.
        slice->setBorderColor(gap);
        slice->setBorderWidth(m_pie->gap);
        // Qt Charts clips a label inside a slice to the slice, and a title is wider than a ring
        // of 15: the titles are items of their own over the ring, halfway across it.
        slice->setLabelVisible(false);
        auto *title = new QGraphicsSimpleTextItem(section.title, chart);
        title->setBrush(palette().color(QPalette::WindowText));
        title->setZValue(10);
        m_titles.append(title);
        connect(slice, &QPieSlice::startAngleChanged, this, &RemoteUsageView::placeTitles);
        connect(slice, &QPieSlice::angleSpanChanged, this, &RemoteUsageView::placeTitles);
    }
    chart->addSeries(m_series);
    connect(chart, &QChart::plotAreaChanged, this, &RemoteUsageView::fitPie);

    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("usagePie"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setBackgroundBrush(Qt::NoBrush);
    QPalette clear = m_chartView->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    m_chartView->setPalette(clear);
    m_chartView->viewport()->setAutoFillBackground(false);
    m_chartView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartView->setMinimumSize(10, 10);
    m_chartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_chartView->installEventFilter(this);
    // Above the figure lines, taking the height they leave, in the place kept for it.
    delete m_column->takeAt(0);
    m_column->insertWidget(0, m_chartView, 1);
    setMeasures(m_measures);
    m_chartView->show();
    fitPie();
}

void RemoteUsageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_series) {
        for (QPieSlice *slice : m_series->slices())
            slice->setBorderColor(palette().color(QPalette::Window));
        for (QGraphicsSimpleTextItem *title : std::as_const(m_titles))
            title->setBrush(palette().color(QPalette::WindowText));
    }
}

bool RemoteUsageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chartView && event->type() == QEvent::Resize)
        fitPie();
    return QWidget::eventFilter(watched, event);
}

void RemoteUsageView::fitPie()
{
    if (!m_series || !m_chartView)
        return;
    // Qt Charts sizes a pie relative to the smaller side of its plot area. The ring is 15
    // around a hole of 25; the titles stand outside it, and where the room around is too
    // small for both the ring shrinks as a whole, so that no title lies over it.
    const QRectF plot = m_chartView->chart()->plotArea();
    const QSizeF room = plot.isEmpty() ? QSizeF(m_chartView->size()) : plot.size();
    const double side = std::min(room.width(), room.height());
    if (side <= 0)
        return;
    QSizeF title;
    for (const QGraphicsSimpleTextItem *item : std::as_const(m_titles))
        title = title.expandedTo(item->boundingRect().size());
    const double fullOuter = kHoleRadius + kRingWidth;
    const double outer = std::clamp(
        std::min(room.width() / 2 - kTitleGap - title.width(), room.height() / 2 - kTitleGap - title.height()),
        fullOuter / 4, fullOuter);
    const double pieSize = std::min(1.0, 2 * outer / side);
    m_series->setPieSize(pieSize);
    m_series->setHoleSize(pieSize * kHoleRadius / fullOuter);
    placeTitles();
}

void RemoteUsageView::placeTitles()
{
    if (!m_series || !m_chartView)
        return;
    const QRectF area = m_chartView->chart()->plotArea();
    const double outer = std::min(area.width(), area.height()) / 2 * m_series->pieSize();
    const QList<QPieSlice *> slices = m_series->slices();
    for (int i = 0; i < slices.size() && i < m_titles.size(); ++i) {
        // The engine's angles start at twelve o'clock and turn clockwise, in degrees. A title
        // stands just outside the ring at the middle of its section: its centre goes out by
        // the gap and by the half of its box that faces the ring.
        const double angle = qDegreesToRadians(slices.at(i)->startAngle() + slices.at(i)->angleSpan() / 2);
        const QRectF box = m_titles.at(i)->boundingRect();
        const double facing
            = std::abs(box.width() / 2 * std::sin(angle)) + std::abs(box.height() / 2 * std::cos(angle));
        const double radius = outer + kTitleGap + facing;
        const QPointF at(area.center().x() + radius * std::sin(angle), area.center().y() - radius * std::cos(angle));
        m_titles.at(i)->setPos(at - box.center());
    }
}
