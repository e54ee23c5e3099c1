/*
 * Draws a one-pixel box around a tab's table view in the colours of the current theme. A theme
 * change recolours the empty text and schedules a repaint, and paintEvent reads the theme afresh.
 */
#include "view/jobs/jobs_tab_view_content.h"

#include "view/app_theme.h"
#include "view/jobs/job_table_palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

JobsTabViewContent::JobsTabViewContent(const QString &title, int index, JobsTabView::OpenRemotes onOpenRemotes,
    TransferMonitorLists lists, MonotonicClock clock, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_view(new JobsTabView(index, std::move(onOpenRemotes), lists, std::move(clock), this))
{
    setObjectName(QStringLiteral("JobsTabViewContent"));
    auto *column = new QVBoxLayout(this);
    // The margin keeps the child off the outermost pixels; without it the view would cover the
    // border.
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(m_view);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &JobsTabViewContent::applyTheme);
    applyTheme();
}

void JobsTabViewContent::applyTheme()
{
    const JobTablePalette colors = JobTablePalette::of(appThemeProvider().value());
    QPalette p = m_view->emptyLabel()->palette();
    p.setColor(QPalette::WindowText, colors.text);
    m_view->emptyLabel()->setPalette(p);
    update();
}

void JobsTabViewContent::paintEvent(QPaintEvent *)
{
    const JobTablePalette colors = JobTablePalette::of(appThemeProvider().value());
    QPainter painter(this);
    painter.fillRect(rect(), colors.evenRow);
    painter.setPen(colors.border);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size: for a 100
    // by 50 widget, 99 by 49 puts the right and bottom lines on the last visible pixels.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
