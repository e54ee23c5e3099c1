/*
 * Offers the interface languages in a combo box and keeps that box in step with the settings
 * record. A choice goes from the box to the settings controller, and rebuild() brings the stored
 * language back. Both directions identify an entry by the integer value kept as its item data, so
 * order and display names may change freely.
 */
#include "view/settings/general_section.h"

#include "controller/settings_controller.h"
#include "view/components/text_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

GeneralSection::GeneralSection(QWidget *parent)
    : SettingsSection(
        "General", [](const AppLocalizations &l) { return l.general(); }, true, parent)
    , m_language(new QComboBox)
{
    m_language->setObjectName(QStringLiteral("languageBox"));
    for (UILanguage language : allUILanguages())
        m_language->addItem(displayName(language), int(language));
    auto *row = new QHBoxLayout;
    row->addWidget(
        translated(textLabel({}, { .wrap = true }), [](const AppLocalizations &l) { return l.language(); }), 2);
    row->addWidget(m_language, 4);
    body()->addLayout(row);
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        settingsControllerProvider().updateUILanguage(UILanguage(m_language->itemData(index).toInt()));
    });
    start();
}

void GeneralSection::rebuild(const SettingsState &state)
{
    const QSignalBlocker block(m_language);
    // A language without an entry gives index -1, which leaves the box with nothing selected.
    m_language->setCurrentIndex(m_language->findData(int(state.uiLanguage)));
}
