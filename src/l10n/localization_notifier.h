#pragma once

#include "l10n/app_locale.h"

#include <QObject>

#include <memory>

class QTranslator;

// The process's current text catalogue. Every open window reads its texts from value() and
// connects to changed(), so a switch of language retitles all of them at once. The switch
// also replaces Qt's own translations of its standard controls, which sends
// QEvent::LanguageChange to every widget.
class LocalizationNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocalizationNotifier() override;

    // Never null; English until setLocale is first called.
    std::shared_ptr<const AppLocalizations> value() const { return m_value; }
    AppLocale locale() const { return m_locale; }

    // Builds the catalogue for the locale and installs the matching Qt translations; does
    // nothing when the locale is the current one. Throws UnsupportedLocaleError for a
    // language the catalogue lacks, leaving the current catalogue in place.
    void setLocale(const AppLocale &locale);

Q_SIGNALS:
    void changed();

private:
    void replaceQtTranslator(const QString &localeName);

    AppLocale m_locale { "en", {}, {} };
    std::shared_ptr<const AppLocalizations> m_value = lookupAppLocalizations(m_locale);
    QTranslator *m_qtTranslator = nullptr;
};

// The process's one catalogue holder, created on first use.
LocalizationNotifier &localizationProvider();
