/*
 * Base for the settings sections, holding their column, their text setters and the optional link
 * to the settings record. A subclass adds its controls through body() and translated(), then calls
 * start(), which connects the signals. After that a language change runs every stored setter
 * again, and a new record calls rebuild() in watching sections.
 */
#include "view/settings/settings_section.h"

#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "view/components/text_label.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const char *name, Text title, bool watchesSettings, QWidget *parent)
    : QWidget(parent)
    , m_body(new QVBoxLayout(this))
    , m_watchesSettings(watchesSettings)
{
    setObjectName(QLatin1String(name));
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    if (title) {
        QLabel *heading = textLabel({}, { .wrap = true });
        heading->setObjectName(QStringLiteral("sectionTitle"));
        QFont font = heading->font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        font.setBold(true);
        font.setUnderline(true);
        heading->setFont(font);
        m_body->addWidget(translated(heading, std::move(title)));
    }
}

// Runs the setter at once and keeps it for good, so a widget it captures must live as long as the
// section.
void SettingsSection::onLanguage(std::function<void(const AppLocalizations &)> apply)
{
    apply(*localizationProvider().value());
    m_onLanguage.append(std::move(apply));
}

void SettingsSection::start()
{
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        const auto texts = localizationProvider().value();
        for (const auto &apply : m_onLanguage)
            apply(*texts);
    });
    if (!m_watchesSettings)
        return;
    SettingsController &controller = settingsControllerProvider();
    connect(
        &controller, &SettingsController::changed, this, [this] { rebuild(*settingsControllerProvider().state()); });
    // The first rebuild waits until here because a virtual call from the base constructor would
    // reach the empty base version, before the controls exist.
    rebuild(*controller.state());
}
