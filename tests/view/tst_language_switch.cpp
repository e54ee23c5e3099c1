// ctest-labels: gui
#include "l10n/localization_notifier.h"
#include "support/process_state.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTest>

namespace
{

// A widget as the views build them: it takes its text from the current catalogue and
// takes it again whenever the catalogue changes.
class TitledLabel : public QLabel
{
public:
    TitledLabel()
    {
        // The signal reports later changes only, so the first text has to be set here.
        retitle();
        // With the label as receiver, Qt drops the connection when the label is destroyed; the
        // notifier itself outlives the test.
        connect(&localizationProvider(), &LocalizationNotifier::changed, this, &TitledLabel::retitle);
    }
    void retitle() { setText(localizationProvider().value()->settings()); }

    // Counts Qt's own LanguageChange events, apart from the retitling, which runs on the
    // notifier's signal.
    int languageChanges = 0;

protected:
    // Only counts and then passes the event on, because QLabel must still handle every kind of
    // change, such as font or style.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++languageChanges;
        QLabel::changeEvent(event);
    }
};

// The Korean file stands for the whole set: where it is missing, checks that depend on Qt's own
// texts are left out.
bool qtTranslationsInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ko.qm");
}

} // namespace

// The notifier is shared by the whole process, so init() resets the state before each test;
// otherwise the language one test ends in would be the next one's start.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetProcessState(); }
    void startsInEnglish();
    void switchRetitlesAnOpenWidget();
    void qtStandardTextsFollowTheLanguage();
    void sameLocaleChangesNothing();
    void unsupportedLocaleKeepsTheCatalogue();
};

void TestLanguageSwitch::startsInEnglish()
{
    QCOMPARE(localizationProvider().value()->localeName(), QStringLiteral("en"));
}

void TestLanguageSwitch::switchRetitlesAnOpenWidget()
{
    TitledLabel label;
    label.show();
    QCOMPARE(label.text(), QStringLiteral("Settings"));

    localizationProvider().setLocale({ "ko", {}, "KR" });
    QCOMPARE(label.text(), QStringLiteral("설정"));
    // Both Chinese locales carry the code "zh", so the region alone must select between 設定 (TW)
    // and 设置 (CN).
    localizationProvider().setLocale({ "zh", {}, "TW" });
    QCOMPARE(label.text(), QStringLiteral("設定"));
    localizationProvider().setLocale({ "zh", {}, "CN" });
    QCOMPARE(label.text(), QStringLiteral("设置"));
    localizationProvider().setLocale({ "en", {}, "US" });
    QCOMPARE(label.text(), QStringLiteral("Settings"));
    // Qt tells every widget as well, for texts that Qt itself translates.
    if (qtTranslationsInstalled())
        QTRY_VERIFY(label.languageChanges > 0);
}

void TestLanguageSwitch::qtStandardTextsFollowTheLanguage()
{
    if (!qtTranslationsInstalled())
        QSKIP("Qt's translations are not installed");
    // Translates anew on each call; a text kept in a variable would stay in the language it was
    // read in.
    const auto qtBack = [] { return QCoreApplication::translate("QWizard", "< &Back"); };
    QCOMPARE(qtBack(), QStringLiteral("< &Back"));
    localizationProvider().setLocale({ "de", {}, "DE" });
    QCOMPARE(qtBack(), QStringLiteral("< &Zurück"));
    // The traditional catalogue brings Qt's traditional texts, not the simplified ones.
    localizationProvider().setLocale({ "zh", {}, "TW" });
    QCOMPARE(qtBack(), QStringLiteral("＜返回(&B)"));
    // HK shares its language code with TW but expects another text, so the region counts for Qt's
    // texts too.
    localizationProvider().setLocale({ "zh", {}, "HK" });
    QCOMPARE(qtBack(), QStringLiteral("< 上一步(&B)"));
    localizationProvider().setLocale({ "en", {}, "US" });
    QCOMPARE(qtBack(), QStringLiteral("< &Back"));
}

void TestLanguageSwitch::sameLocaleChangesNothing()
{
    localizationProvider().setLocale({ "fr", {}, "FR" });
    const auto before = localizationProvider().value();
    // Created after the first switch to French, so the count covers the repeated call alone.
    QSignalSpy changed(&localizationProvider(), &LocalizationNotifier::changed);
    localizationProvider().setLocale({ "fr", {}, "FR" });
    QCOMPARE(changed.count(), 0);
    QCOMPARE(localizationProvider().value(), before);
}

void TestLanguageSwitch::unsupportedLocaleKeepsTheCatalogue()
{
    localizationProvider().setLocale({ "ja", {}, "JP" });
    QSignalSpy changed(&localizationProvider(), &LocalizationNotifier::changed);
    // The failed call must leave everything as it was: no signal, the Japanese catalogue and the
    // Japanese locale.
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, localizationProvider().setLocale({ "pt", {}, "BR" }));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(localizationProvider().value()->localeName(), QStringLiteral("ja"));
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    QCOMPARE(localizationProvider().locale(), (AppLocale { "ja", {}, "JP" }));
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
