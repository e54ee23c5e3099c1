/*
 * Shows the version and one line about the engine or connection. Every signal the bar listens to
 * leads to refresh(), which works out both texts and their colour afresh from the providers'
 * current values, so the order in which signals arrive does not matter. The two static functions
 * only build candidate texts; refresh() chooses between them. paintEvent() draws the strip behind
 * the labels.
 */
#include "view/status_bar.h"

#include "controller/connection_controller.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/selected_connection.h"
#include "global.h"
#include "l10n/localization_notifier.h"
#include "view/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
    , m_version(new QLabel(this))
    , m_connection(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar"));
    m_version->setObjectName(QStringLiteral("versionText"));
    m_connection->setObjectName(QStringLiteral("connectionText"));
    // Engine texts are shown as they are, never read as markup.
    m_version->setTextFormat(Qt::PlainText);
    m_connection->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 10, 3);
    layout->addWidget(m_version);
    layout->addStretch(1);
    layout->addWidget(m_connection);
    connect(&SelectedConnection::instance(), &SelectedConnection::changed, this, &StatusBar::refresh);
    connect(&connectionControllerProvider(), &ConnectionController::changed, this, &StatusBar::refresh);
    connect(&engineStateProvider(), &EngineStateNotifier::changed, this, &StatusBar::refresh);
    connect(&jobStatusProvider(), &JobStatusNotifier::engineSilentChanged, this, &StatusBar::refresh);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &StatusBar::refresh);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &StatusBar::refresh);
    // The signals report only later changes, so the first texts and colours have to be set here.
    refresh();
}

// Only the leading words are translated. The spaces, brackets and comma are added here, so a
// translation needs no space at its end.
QString StatusBar::connectionText(const std::optional<ConnectionInfo> &connection)
{
    if (!connection)
        return {};
    return localizationProvider().value()->connectedTo() + QStringLiteral(" rclone ") + connection->rcloneVersion()
        + QStringLiteral(" (") + connection->remoteAddress() + QStringLiteral(", ") + connection->os()
        + QLatin1Char(')');
}

// Having no connection is treated like having the embedded one: the engine's phase is still
// reported, for example while it starts before anything is selected.
QString StatusBar::engineText(const EngineState &state, const std::optional<ConnectionInfo> &connection)
{
    // An external connection does not depend on the embedded engine.
    if (connection && !connection->isInternal())
        return {};
    const auto texts = localizationProvider().value();
    // There is no default branch, so a compiler with switch warnings can point out a phase that
    // was added but not handled. Idle and running give the empty text, which lets the connection
    // line show.
    switch (state.phase) {
    case EngineState::Phase::waitingForKeyring: return texts->waitingForKeyring();
    case EngineState::Phase::starting: return texts->startingRclone();
    case EngineState::Phase::failed: return texts->rcloneStartFailed(state.reason);
    case EngineState::Phase::restarting: return texts->rcloneStoppedRestarting();
    case EngineState::Phase::stopped: return texts->rcloneStoppedGaveUp(state.reason);
    case EngineState::Phase::idle:
    case EngineState::Phase::running: break;
    }
    return {};
}

void StatusBar::refresh()
{
    m_version->setText(QStringLiteral("Tarnwick v") + Global::appVersion);
    const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
    // The order sets the priority: an engine phase text wins over the silence text, and both win
    // over the connection. A failed start therefore keeps its reason on show even while the
    // watcher is silent. With an external connection this text is empty, but the silence text can
    // still appear.
    QString engine = engineText(engineStateProvider().value(), selected);
    // Running rows stand still while the engine is silent; this says why.
    if (engine.isEmpty() && jobStatusProvider().engineSilent())
        engine = localizationProvider().value()->rcloneNotAnswering();
    m_connection->setText(engine.isEmpty() ? connectionText(selected) : engine);
    const QColor ink = appThemeProvider().value().colors().onBackground;
    for (QLabel *label : { m_version, m_connection }) {
        // Changes one role in a copy of the label's palette, so its other colours stay as they
        // were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
    }
    // The background and divider also come from the theme, so the bar itself needs a repaint, not
    // just its labels.
    update();
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppColorScheme &c = appThemeProvider().value().colors();
    // The fill comes first, as it would otherwise cover the divider on the top row.
    painter.fillRect(rect(), c.surface);
    painter.setPen(c.divider);
    painter.drawLine(0, 0, width(), 0);
}
