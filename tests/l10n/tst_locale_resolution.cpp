/*
 * Checks how a requested language, script and country lead to a text catalogue, and what happens
 * when none fits. Supported requests must pass isSupportedAppLocale() and get the expected
 * catalogue from lookupAppLocalizations(); unsupported ones must be refused by the first and make
 * the second throw UnsupportedLocaleError. Two further tests fix the list of supported locales and
 * the conversion to and from QLocale. The rule that shows through the rows is that the language
 * decides, and the country matters only for Chinese in Taiwan.
 */
#include "l10n/app_locale.h"

#include <QTest>

class TestLocaleResolution : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resolves_data();
    void resolves();
    void unsupportedLanguageFails_data();
    void unsupportedLanguageFails();
    void supportedLocalesInMatchingOrder();
    void fromQLocaleKeepsLanguageAndCountry();
};

// Each row gives its five strings in column order: the request as language, script and country,
// then the name and the sample text of the catalogue it must reach. The tag may name a country
// that the resulting locale name drops, as "en-US" gives plain "en".
void TestLocaleResolution::resolves_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("settings"); // the text of `settings` in that catalogue

    // The eight locales that the language setting yields.
    QTest::newRow("English en-US") << "en"
                                   << ""
                                   << "US"
                                   << "en"
                                   << "Settings";
    QTest::newRow("Korean ko-KR") << "ko"
                                  << ""
                                  << "KR"
                                  << "ko"
                                  << "설정";
    QTest::newRow("French fr-FR") << "fr"
                                  << ""
                                  << "FR"
                                  << "fr"
                                  << "Paramètres";
    QTest::newRow("German de-DE") << "de"
                                  << ""
                                  << "DE"
                                  << "de"
                                  << "Einstellungen";
    QTest::newRow("Chinese Simplified zh-CN") << "zh"
                                              << ""
                                              << "CN"
                                              << "zh"
                                              << "设置";
    QTest::newRow("Chinese Traditional zh-TW") << "zh"
                                               << ""
                                               << "TW"
                                               << "zh_TW"
                                               << "設定";
    // Japanese and traditional Chinese share this sample text, so `settings` alone couldn't tell
    // the two catalogues apart; the localeName column does.
    QTest::newRow("Japanese ja-JP") << "ja"
                                    << ""
                                    << "JP"
                                    << "ja"
                                    << "設定";
    QTest::newRow("Spanish es-ES") << "es"
                                   << ""
                                   << "ES"
                                   << "es"
                                   << "Configuración";
    // Only the country picks the traditional catalogue; the script is not looked at.
    QTest::newRow("zh HK is simplified") << "zh"
                                         << ""
                                         << "HK"
                                         << "zh"
                                         << "设置";
    // The script says traditional, but with an empty country the result is still "zh".
    QTest::newRow("zh Hant without country is simplified") << "zh"
                                                           << "Hant"
                                                           << ""
                                                           << "zh"
                                                           << "设置";
    QTest::newRow("zh Hant TW is traditional") << "zh"
                                               << "Hant"
                                               << "TW"
                                               << "zh_TW"
                                               << "設定";
    QTest::newRow("zh alone is simplified") << "zh"
                                            << ""
                                            << ""
                                            << "zh"
                                            << "设置";
    QTest::newRow("another country keeps the language") << "fr"
                                                        << ""
                                                        << "CA"
                                                        << "fr"
                                                        << "Paramètres";
    // The country isn't checked against any list: one without a catalogue of its own simply falls
    // back to the language.
    QTest::newRow("en with a deprecated region") << "en"
                                                 << ""
                                                 << "BU"
                                                 << "en"
                                                 << "Settings";
}

void TestLocaleResolution::resolves()
{
    QFETCH(QString, language);
    QFETCH(QString, script);
    QFETCH(QString, country);
    QFETCH(QString, localeName);
    QFETCH(QString, settings);
    const AppLocale locale { language, script, country };
    // The check and the lookup must agree, so that a caller who asks first never meets the
    // exception for these requests.
    QVERIFY(isSupportedAppLocale(locale));
    const auto texts = lookupAppLocalizations(locale);
    QCOMPARE(texts->localeName(), localeName);
    QCOMPARE(texts->settings(), settings);
    // Compares two truth values, so it fails both ways: when "zh_TW" gets another class, and when
    // any other name gets the traditional one. A cast to AppLocalizationsZh would prove less,
    // since the traditional catalogue derives from that class and would match too.
    QCOMPARE(dynamic_cast<const AppLocalizationsZhTw *>(texts.get()) != nullptr, localeName == u"zh_TW");
}

// The name column is the locale as the error text spells it: the language, then an underscore and
// the country if there is one.
void TestLocaleResolution::unsupportedLanguageFails_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("name");
    QTest::newRow("Portuguese") << "pt"
                                << ""
                                << "pt";
    QTest::newRow("Brazilian Portuguese") << "pt"
                                          << "BR"
                                          << "pt_BR";
    // The language code appears in the message as it was given, not replaced by a newer one.
    QTest::newRow("deprecated Hebrew code") << "iw"
                                            << "IL"
                                            << "iw_IL";
    // TW picks traditional Chinese only together with "zh". With an empty language it selects
    // nothing, and the name starts with the underscore.
    QTest::newRow("no language at all") << ""
                                        << "TW"
                                        << "_TW";
}

void TestLocaleResolution::unsupportedLanguageFails()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, name);
    const AppLocale locale { language, {}, country };
    QVERIFY(!isSupportedAppLocale(locale));
    // The lookup has to throw. QFAIL is reached only when it returns normally, which would
    // otherwise let the test pass without checking anything.
    try {
        lookupAppLocalizations(locale);
        QFAIL("no error");
    } catch (const UnsupportedLocaleError &error) {
        // The whole message is compared, so a change to its wording must be made here too.
        QCOMPARE(QString::fromUtf8(error.what()),
            "AppLocalizations.delegate failed to load unsupported locale \"" + name
                + "\". This is a fault of Tarnwick; please report it to its developers.");
    }
}

void TestLocaleResolution::supportedLocalesInMatchingOrder()
{
    QStringList names;
    // toString() writes the language alone or language_COUNTRY. Comparing whole lists makes order,
    // gaps and duplicates count, with "zh" placed before "zh_TW".
    for (const AppLocale &locale : supportedAppLocales())
        names << locale.toString();
    QCOMPARE(names, QStringList({ "de", "en", "es", "fr", "ja", "ko", "zh", "zh_TW" }));
}

void TestLocaleResolution::fromQLocaleKeepsLanguageAndCountry()
{
    // The expected script is empty even for Taiwan, in line with a lookup that goes by country.
    // The parentheses around the braced values are needed: without them the preprocessor would
    // split the macro's arguments at the inner commas.
    QCOMPARE(AppLocale::fromQLocale(QLocale(QLocale::Chinese, QLocale::Taiwan)), (AppLocale { "zh", {}, "TW" }));
    QCOMPARE(AppLocale::fromQLocale(QLocale(QLocale::Korean, QLocale::SouthKorea)), (AppLocale { "ko", {}, "KR" }));
    // The way back must keep the country, or the traditional locale would turn into another
    // Chinese one.
    QCOMPARE((AppLocale { "zh", {}, "TW" }).toQLocale().name(), QStringLiteral("zh_TW"));
}

QTEST_GUILESS_MAIN(TestLocaleResolution)
#include "tst_locale_resolution.moc"
