/*
 * Switches language in a fixed order: the new catalogue is stored, the Qt translator is swapped to
 * match its locale name, and only then are listeners signalled.
 */
#include "l10n/localization_notifier.h"

#include "util/app_log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace
{

// Qt's translations of its standard controls for each catalogue. English needs none: it is
// the language Qt's own texts are written in.
QString qtTranslationFor(const QString &localeName)
{
    if (localeName == u"en")
        return {};
    // "zh" needs its region spelled out, while "zh_TW" falls through to qtbase_zh_TW.
    if (localeName == u"zh")
        return QStringLiteral("qtbase_zh_CN");
    return QStringLiteral("qtbase_") + localeName;
}

} // namespace

LocalizationNotifier::~LocalizationNotifier()
{
    if (m_qtTranslator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTranslator);
    delete m_qtTranslator;
}

void LocalizationNotifier::setLocale(const AppLocale &locale)
{
    if (locale == m_locale)
        return;
    // The lookup can throw, so it runs before either member changes and keeps locale and texts
    // paired.
    std::shared_ptr<const AppLocalizations> next = lookupAppLocalizations(locale);
    m_locale = locale;
    m_value = std::move(next);
    replaceQtTranslator(m_value->localeName());
    Q_EMIT changed();
}

void LocalizationNotifier::replaceQtTranslator(const QString &localeName)
{
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    const QString file = qtTranslationFor(localeName);
    // For English the old translator is already gone, so Qt's built-in texts show again.
    if (file.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure the catalogue switch still completes, with Qt's controls left in English.
    if (!translator->load(file, folder)) {
        appLogWarning(QStringLiteral("Qt translations %1 not found in %2").arg(file, folder));
        return;
    }
    // installTranslator takes no ownership, so this class keeps the pointer and deletes it.
    m_qtTranslator = translator.release();
    QCoreApplication::installTranslator(m_qtTranslator);
}

LocalizationNotifier &localizationProvider()
{
    // Never deleted, so no destructor runs during static teardown.
    static LocalizationNotifier *instance = new LocalizationNotifier;
    return *instance;
}
