/*
 * Shows the transfer lists as tabs: a strip of tab buttons above a stack of contents, of which the
 * one at the selected index is visible. The state is the selected index and whether the settings
 * ask for the Log tab. Clicks, clears and changes of settings, language or theme lead to
 * rebuild(), which adds or removes the Log content, sets what is visible and then makes the strip
 * anew. A resize remakes the strip alone, since tab widths depend on the panel's width.
 */
#include "view/jobs/jobs_tab_bar_view.h"

#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/components/custom_tab_item.h"
#include "view/components/guarded_call.h"
#include "view/jobs/job_table_palette.h"
#include "view/jobs/jobs_tab_view_content.h"
#include "view/tinted_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString kTransferringTitle = QStringLiteral("Transferring");
const QString kCompletedTitle = QStringLiteral("Completed");
const QString kLogTitle = QStringLiteral("Log");
const QString kTrash = QStringLiteral(":/assets/images/jobs/job_content_delete.svg");

} // namespace

JobsTabBarView::JobsTabBarView(OpenRemotes onOpenRemotes, QWidget *parent)
    : JobsTabBarView(std::move(onOpenRemotes), Sources {}, parent)
{
}

JobsTabBarView::JobsTabBarView(OpenRemotes onOpenRemotes, Sources sources, QWidget *parent)
    : QWidget(parent)
    , m_onOpenRemotes(std::move(onOpenRemotes))
    , m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("JobsTabBarView"));
    // Has to be set before the connections and the first rebuild(), which both use it.
    if (!m_sources.settings)
        m_sources.settings = &settingsControllerProvider();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("jobsTabStrip"));
    m_strip->setFixedHeight(kTopRowHeight);
    m_strip->setFrameShape(QFrame::NoFrame);
    // Lets the strip grow to the width of the area, so that the stretch in its row has space to
    // take up.
    m_strip->setWidgetResizable(true);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    m_stripRow = new QHBoxLayout(strip);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(0);
    // Stays the last item: tabs and the clear button are inserted before it, which keeps them
    // packed at the start of the row.
    m_stripRow->addStretch(1);
    m_strip->setWidget(strip);
    column->addWidget(m_strip);

    // The contents share one cell: the shown one covers the others, which stay built.
    m_stack = new QWidget(this);
    m_stack->setObjectName(QStringLiteral("jobsTabContents"));
    auto *cell = new QGridLayout(m_stack);
    cell->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack, 1);

    const auto open
        = [this](const QString &source, const QString &destination) { openJobRemotes(source, destination); };
    m_transferring = new JobsTabViewContent(kTransferringTitle, 0, open, m_sources.lists, m_sources.clock, m_stack);
    m_completed = new JobsTabViewContent(kCompletedTitle, 1, open, m_sources.lists, m_sources.clock, m_stack);
    cell->addWidget(m_transferring, 0, 0);
    cell->addWidget(m_completed, 0, 0);

    connect(m_sources.settings, &SettingsController::changed, this, &JobsTabBarView::rebuild);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &JobsTabBarView::rebuild);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &JobsTabBarView::rebuild);
    // Builds the first tabs, and the Log content if the settings ask for it.
    rebuild();
}

// The contents call this rather than the callback itself, so an empty callback makes the request
// do nothing.
void JobsTabBarView::openJobRemotes(const QString &sourceRemote, const QString &destinationRemote)
{
    if (m_onOpenRemotes)
        m_onOpenRemotes(sourceRemote, destinationRemote);
}

// Called from a tab that rebuild() then replaces, so the old tab has to outlive this call;
// rebuildTopRow therefore uses deleteLater().
void JobsTabBarView::selectTab(int index)
{
    m_selectedIndex = index;
    rebuild();
}

void JobsTabBarView::clearCompleted()
{
    m_sources.lists.completed->clear();
    rebuild();
}

void JobsTabBarView::clearJobStateLogs()
{
    m_sources.lists.log->clear();
    rebuild();
}

// The position in this list is the tab index: rebuild() compares it with m_selectedIndex, and
// rebuildTopRow names the tabs in the same order. Log has to stay last because it may be absent.
QList<JobsTabViewContent *> JobsTabBarView::contents() const
{
    QList<JobsTabViewContent *> out { m_transferring, m_completed };
    if (m_log)
        out.append(m_log);
    return out;
}

// Tabs keep their full width while they fit beside the room for the clear button; otherwise they
// share what is left, rounded down. If three full tabs do not fit into 200 after that room is
// taken off, each gets 66. The test for a positive count also guards the division.
int JobsTabBarView::tabWidth(int tabCount, int panelWidth)
{
    if (tabCount > 0 && kTabWidth * tabCount + kButtonRoom > panelWidth)
        return (panelWidth - kButtonRoom) / tabCount;
    return kTabWidth;
}

bool JobsTabBarView::showsLog() const
{
    return m_sources.settings->state()->showJobStateLog;
}

void JobsTabBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuildTopRow(int(contents().size()));
}

void JobsTabBarView::rebuild()
{
    // The Log content goes with its tab and is built anew when the tab comes back; the log
    // itself lives on in its holder.
    if (showsLog() && !m_log) {
        const auto open
            = [this](const QString &source, const QString &destination) { openJobRemotes(source, destination); };
        m_log = new JobsTabViewContent(kLogTitle, 2, open, m_sources.lists, m_sources.clock, m_stack);
        // The layout is the grid made in the constructor, and the Log content joins the others in
        // its single cell.
        static_cast<QGridLayout *>(m_stack->layout())->addWidget(m_log, 0, 0);
    } else if (!showsLog() && m_log) {
        delete m_log.data();
    }
    // Read after the Log content was added or removed, so the list and the tab count agree with
    // the setting.
    const QList<JobsTabViewContent *> shown = contents();
    // A selected index past the last tab (the Log tab just hidden) shows no content and
    // no selected tab until the user picks one.
    for (int p = 0; p < shown.size(); ++p)
        shown.at(p)->setVisible(p == m_selectedIndex);
    rebuildTopRow(int(shown.size()));
}

// Makes the tabs anew instead of updating them, as label, width and selection are all handed over
// at construction. The count has to match contents(), whose order the labels follow.
void JobsTabBarView::rebuildTopRow(int tabCount)
{
    // Old tabs leave the widget tree at once: their deletion waits for the event loop, and
    // until then a walk over the window would still find their texts.
    for (CustomTabItem *item : std::as_const(m_tabItems)) {
        m_stripRow->removeWidget(item);
        item->hide();
        item->setParent(nullptr);
        item->deleteLater();
    }
    m_tabItems.clear();
    if (m_clearButton) {
        m_stripRow->removeWidget(m_clearButton);
        // The button may be the sender of the click that led here, so it too is deleted later. The
        // pointer is reset at once because the first tab gets no new button.
        m_clearButton->deleteLater();
        m_clearButton = nullptr;
    }
    const auto texts = localizationProvider().value();
    const int width = tabWidth(tabCount, this->width());
    QWidget *strip = m_strip->widget();
    for (int p = 0; p < tabCount; ++p) {
        const QString label = p == 0 ? texts->transfer() : p == 1 ? texts->completed() : texts->log();
        auto *item = new CustomTabItem(label, p, m_selectedIndex, p == m_selectedIndex, false,
            guardedCall(this, &JobsTabBarView::selectTab, p), {}, width, {}, strip);
        item->setObjectName(QStringLiteral("jobsTab%1").arg(p));
        m_stripRow->insertWidget(p, item);
        m_tabItems.append(item);
    }
    if (m_selectedIndex == 1 || m_selectedIndex == 2) {
        m_clearButton = new QToolButton(strip);
        m_clearButton->setObjectName(QStringLiteral("clearButton"));
        m_clearButton->setAutoRaise(true);
        m_clearButton->setFixedSize(30, 30);
        m_clearButton->setIconSize(QSize(20, 20));
        // The icon is tinted once with the current text colour; a theme change reaches it through
        // rebuild().
        const JobTablePalette colors = JobTablePalette::of(appThemeProvider().value());
        m_clearButton->setIcon(tintedSvgIcon(kTrash, colors.text, QSize(20, 20)));
        // Decides both the tooltip and the slot, so the two stay in step.
        const bool completed = m_selectedIndex == 1;
        m_clearButton->setToolTip(completed ? texts->clearCompletedJobs() : texts->clearAllLogs());
        connect(m_clearButton, &QToolButton::clicked, this,
            completed ? &JobsTabBarView::clearCompleted : &JobsTabBarView::clearJobStateLogs);
        // The tabs hold positions 0 to tabCount - 1, so this lands right after the last one and
        // before the stretch.
        m_stripRow->insertWidget(tabCount, m_clearButton, 0, Qt::AlignVCenter);
    }
}
