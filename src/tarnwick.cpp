/*
 * Keeps a top-level window in step with the settings and holds its single page. The constructor
 * applies the settings once and connects applySettings() to their change signal; becoming the
 * active window applies them again. Resizing stores the size for window 0, and a close request
 * goes to the close handler when one is set.
 */
#include "tarnwick.h"

#include "controller/settings_controller.h"
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "view/app_theme.h"
#include "view/components/wheel_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QVBoxLayout>

TarnwickWindow::TarnwickWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tarnwick ") + Global::appVersion);
    setWindowIcon(QIcon(QStringLiteral(":/assets/images/app_icon.svg")));
    SettingsController &settings = settingsControllerProvider();
    // Set before applySettings(), whose language comparison then finds no change and leaves the
    // font alone; installApplicationTheme() has already been given the language.
    m_languageCode = settings.state()->locale.languageCode;
    installApplicationTheme(m_languageCode);
    WheelGuard::install();
    applySettings();
    connect(&settings, &SettingsController::changed, this, &TarnwickWindow::applySettings);
}

void TarnwickWindow::setPage(QWidget *page)
{
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    if (m_page) {
        column->removeWidget(m_page);
        // Deletion waits for the event loop, so a page may be replaced from within one of its own
        // handlers.
        m_page->deleteLater();
    }
    m_page = page;
    column->addWidget(page);
}

void TarnwickWindow::applySettings()
{
    const SettingsStatePtr state = settingsControllerProvider().state();
    // The stored language from the first frame on, in every window; a no-op once it is in force.
    localizationProvider().setLocale(state->locale);
    appThemeProvider().setTheme(state->themeColor, state->themeMode);
    if (state->locale.languageCode != m_languageCode) {
        m_languageCode = state->locale.languageCode;
        // Chinese, Japanese and Korean texts need their own glyph forms first in line.
        QFont font = QApplication::font();
        font.setFamilies(applicationFontFamilies(m_languageCode));
        QApplication::setFont(font);
    }
}

void TarnwickWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back to the window draws it afresh from the settings; nothing else changes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        applySettings();
        update();
    }
}

void TarnwickWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only window 0 stores its size; the others would overwrite it with theirs.
    if (Global::windowId != 0)
        return;
    // The stored size is capped, not the window: one 2560 wide is saved as 1920.
    preferences().setValue(PreferenceKeys::windowWidth, double(qMin(width(), 1920)));
    preferences().setValue(PreferenceKeys::windowHeight, double(qMin(height(), 1080)));
}

void TarnwickWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeHandler) {
        QWidget::closeEvent(event);
        return;
    }
    // An ignored close event leaves the window open, so what happens next is up to the handler
    // alone.
    event->ignore();
    m_closeHandler();
}
