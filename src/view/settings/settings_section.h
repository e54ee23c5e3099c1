#pragma once

#include "l10n/app_localizations.h"
#include "model/settings_state.h"
#include "view/components/shown_text.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <type_traits>

class QLabel;
class QVBoxLayout;

// One section of the settings dialog: its title (large, underlined) over its controls. A
// watching section is built again from the settings record whenever the record changes, in
// place, so that a field being typed in keeps its focus; every text follows the language.
class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    using Text = std::function<QString(const AppLocalizations &)>;

protected:
    // `title` may be empty (no title row).
    SettingsSection(const char *name, Text title, bool watchesSettings, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    // Sets the widget's text now and again after each change of language; a button or check
    // box shows it as written.
    template <typename W> W *translated(W *widget, Text text)
    {
        onLanguage([widget, text](const AppLocalizations &l) {
            if constexpr (std::is_base_of_v<QAbstractButton, W>)
                widget->setText(asWritten(text(l)));
            else
                widget->setText(text(l));
        });
        return widget;
    }
    void onLanguage(std::function<void(const AppLocalizations &)> apply);
    // Called once the controls exist and after every new record.
    virtual void rebuild(const SettingsState &) { }
    // Subclasses call this at the end of their constructor.
    void start();

private:
    QVBoxLayout *m_body;
    bool m_watchesSettings;
    QList<std::function<void(const AppLocalizations &)>> m_onLanguage;
};
