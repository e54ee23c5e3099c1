/*
 * Chooses the text catalogue for a requested locale and converts between AppLocale and QLocale.
 * The codes stay as given in AppLocale; the support check and the lookup both pass the language
 * through canonicalLanguage first, so they judge it alike. The lookup then compares exact codes,
 * with the country mattering for Chinese alone, and throws when no language fits.
 */
#include "l10n/app_locale.h"

#include <QHash>

namespace
{

// The IANA Language Subtag Registry's deprecated language subtags with a preferred value.
// None of them leads to a language the catalogue has; they are replaced so that a locale is
// judged by the same language code whichever of its spellings arrives.
const QHash<QString, QString> &deprecatedLanguages()
{
    static const QHash<QString, QString> map = {
        { "in", "id" },
        { "iw", "he" },
        { "ji", "yi" },
        { "jw", "jv" },
        { "mo", "ro" },
        { "aam", "aas" },
        { "adp", "dz" },
        { "aue", "ktz" },
        { "ayx", "nun" },
        { "bgm", "bcg" },
        { "bjd", "drl" },
        { "ccq", "rki" },
        { "cjr", "mom" },
        { "cka", "cmr" },
        { "cmk", "xch" },
        { "coy", "pij" },
        { "cqu", "quh" },
        { "drh", "khk" },
        { "drw", "prs" },
        { "gav", "dev" },
        { "gfx", "vaj" },
        { "ggn", "gvr" },
        { "gti", "nyc" },
        { "guv", "duz" },
        { "hrr", "jal" },
        { "ibi", "opa" },
        { "ilw", "gal" },
        { "jeg", "oyb" },
        { "kgc", "tdf" },
        { "kgh", "kml" },
        { "koj", "kwv" },
        { "krm", "bmf" },
        { "ktr", "dtp" },
        { "kvs", "gdj" },
        { "kwq", "yam" },
        { "kxe", "tvd" },
        { "kzj", "dtp" },
        { "kzt", "dtp" },
        { "lii", "raq" },
        { "lmm", "rmx" },
        { "meg", "cir" },
        { "mst", "mry" },
        { "mwj", "vaj" },
        { "myt", "mry" },
        { "nad", "xny" },
        { "ncp", "kdz" },
        { "nnx", "ngv" },
        { "nts", "pij" },
        { "oun", "vaj" },
        { "pcr", "adx" },
        { "pmc", "huw" },
        { "pmu", "phr" },
        { "ppa", "bfy" },
        { "ppr", "lcq" },
        { "pry", "prt" },
        { "puz", "pub" },
        { "sca", "hle" },
        { "skk", "oyb" },
        { "tdu", "dtp" },
        { "thc", "tpo" },
        { "thx", "oyb" },
        { "tie", "ras" },
        { "tkk", "twm" },
        { "tlw", "weo" },
        { "tmp", "tyj" },
        { "tne", "kak" },
        { "tnf", "prs" },
        { "tsf", "taj" },
        { "uok", "ema" },
        { "xba", "cax" },
        { "xia", "acn" },
        { "xkh", "waw" },
        { "xsj", "suj" },
        { "ybd", "rki" },
        { "yma", "lrr" },
        { "ymt", "mtm" },
        { "yos", "zom" },
        { "yuu", "yug" },
    };
    return map;
}

// The registry's deprecated region subtags with a preferred value.
const QHash<QString, QString> &deprecatedRegions()
{
    // No entry leads to or from "TW", so this table does not change which catalogue is chosen at
    // present; it keeps the country test right should a country with an old code gain its own
    // texts.
    static const QHash<QString, QString> map = {
        { "BU", "MM" },
        { "DD", "DE" },
        { "FX", "FR" },
        { "TP", "TL" },
        { "YD", "YE" },
        { "ZR", "CD" },
    };
    return map;
}

QString canonicalLanguage(const AppLocale &locale)
{
    // One lookup with the code itself as the default: "iw" becomes "he", while "de" and an empty
    // code come back unchanged. The match is case-sensitive, so codes are expected in lower case.
    return deprecatedLanguages().value(locale.languageCode, locale.languageCode);
}

QString canonicalCountry(const AppLocale &locale)
{
    return deprecatedRegions().value(locale.countryCode, locale.countryCode);
}

// Each entry needs its own branch in lookupAppLocalizations; without one, isSupportedAppLocale
// would accept a language for which the lookup throws. The order is also that of
// supportedAppLocales.
const QStringList supportedLanguages = { "de", "en", "es", "fr", "ja", "ko", "zh" };

} // namespace

QString AppLocale::toString() const
{
    QString name = languageCode;
    // An absent script or country adds no separator, so "zh" with just "TW" does not become
    // "zh__TW".
    if (!scriptCode.isEmpty())
        name += u'_' + scriptCode;
    if (!countryCode.isEmpty())
        name += u'_' + countryCode;
    return name;
}

// An empty code maps to Qt's "any" value, which leaves QLocale to fill in that part. Deprecated
// codes are handed over without the replacement used for the catalogue.
QLocale AppLocale::toQLocale() const
{
    return QLocale(QLocale::codeToLanguage(languageCode), QLocale::codeToScript(scriptCode),
        QLocale::codeToTerritory(countryCode));
}

// The script is dropped on purpose of the type: QLocale fills one in even where none was asked
// for, and the lookup ignores it. Taiwanese Chinese therefore arrives as "zh_TW", and a round trip
// through QLocale does not keep a script.
AppLocale AppLocale::fromQLocale(const QLocale &locale)
{
    return { QLocale::languageToCode(locale.language()), QString(), QLocale::territoryToCode(locale.territory()) };
}

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale &locale)
    : std::runtime_error(("AppLocalizations.delegate failed to load unsupported locale \"" + locale.toString()
        + "\". This is a fault of Tarnwick; please report it to its developers.")
                             .toStdString())
{
}

QList<AppLocale> supportedAppLocales()
{
    QList<AppLocale> locales;
    for (const QString &language : supportedLanguages)
        locales.append({ language, {}, {} });
    // Added after the loop, so "zh" appears twice and the plain entry comes before the one with a
    // country.
    locales.append({ "zh", {}, "TW" });
    return locales;
}

bool isSupportedAppLocale(const AppLocale &locale)
{
    return supportedLanguages.contains(canonicalLanguage(locale));
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale)
{
    const QString language = canonicalLanguage(locale);
    // This test has to stay ahead of the plain "zh" branch at the end, which would otherwise take
    // "zh_TW" too.
    if (language == u"zh" && canonicalCountry(locale) == u"TW")
        return std::make_unique<AppLocalizationsZhTw>();
    if (language == u"de")
        return std::make_unique<AppLocalizationsDe>();
    if (language == u"en")
        return std::make_unique<AppLocalizationsEn>();
    if (language == u"es")
        return std::make_unique<AppLocalizationsEs>();
    if (language == u"fr")
        return std::make_unique<AppLocalizationsFr>();
    if (language == u"ja")
        return std::make_unique<AppLocalizationsJa>();
    if (language == u"ko")
        return std::make_unique<AppLocalizationsKo>();
    if (language == u"zh")
        return std::make_unique<AppLocalizationsZh>();
    // Passes the locale as it was requested, so the message shows "iw" and not its replacement
    // "he".
    throw UnsupportedLocaleError(locale);
}
