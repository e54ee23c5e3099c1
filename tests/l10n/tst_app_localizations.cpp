/*
 * Checks the text catalogues of the eight interface languages, both the plain texts read by key
 * and the messages composed from counts and names. Tests that go through the languages get a
 * catalogue from catalogue(), which turns a name such as "zh_TW" into the locale that
 * lookupAppLocalizations() resolves. The answers are compared with tables from the included
 * headers, with rows written here, or with Qt's own translations. allLocaleNames drives the loops
 * over languages, and takenFromSimplified holds the keys whose texts must agree between the two
 * Chinese catalogues. The tests share only these constant lists, so they depend on no order among
 * themselves.
 */
#include "english_texts.h"
#include "l10n/app_locale.h"
#include "message_texts.h"

#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>
#include <vector>

using Message = std::function<QString(const AppLocalizations &)>;
// Qt Test stores column values as QVariant, so a std::function can be a column in messages_data()
// and be fetched in messages() only once its type is declared here.
Q_DECLARE_METATYPE(Message)

namespace
{

// The names have the form that localeName() returns and catalogue() splits: a language, then an
// underscore and a country where needed. A language missing here is missed by the loops below, and
// everyMessageInEveryLanguage() compares the number of its expected texts with this list.
const QStringList allLocaleNames = { "de", "en", "es", "fr", "ja", "ko", "zh", "zh_TW" };

// Returns a catalogue that the caller owns. "zh_TW" splits into "zh" and "TW" and is looked up as
// { "zh", {}, "TW" }, with the script left empty.
std::unique_ptr<AppLocalizations> catalogue(const QString &localeName)
{
    // "de" gives a single part. value(1) then yields an empty country, where parts[1] would read
    // past the end of the list.
    const QStringList parts = localeName.split(u'_');
    return lookupAppLocalizations({ parts[0], {}, parts.value(1) });
}

// The keys whose traditional-Chinese text is the simplified-Chinese one.
const QStringList takenFromSimplified = {
    "add",
    "addJob",
    "address",
    "cancel",
    "completed",
    "darkMode",
    "dateModified",
    "destination",
    "example",
    "exit",
    "externalRcloneList",
    "files",
    "interface",
    "locations",
    "mainWindow",
    "message",
    "newWindow",
    "next",
    "notice",
    "other",
    "percentage",
    "performance",
    "provider",
    "rcloneConfigLocation",
    "rcloneLocation",
    "rcloneSelfUpdateSucceeded",
    "receivedSize",
    "remove",
    "save",
    "saveToJobs",
    "search",
    "selfUpdate",
    "size",
    "source",
    "speed",
    "success",
    "sync",
    "syncDirection",
    "used",
    "version",
    "warning",
};

} // namespace

// Qt Test runs a slot ending in _data first, to fill the table for the slot with the same name
// without that ending. The link is by name alone, so both must be renamed together.
class TestAppLocalizations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void englishTextsAreThoseOfTheInterface();
    void everyKeyHasATextInEveryLanguage();
    void traditionalChineseTakesTheListedKeysFromSimplified();
    void textsKeepTheirFixedParts_data();
    void textsKeepTheirFixedParts();
    void backIsQtsOwnBackButton_data();
    void backIsQtsOwnBackButton();
    void everyMessageInEveryLanguage();
    void messages_data();
    void messages();
    void argumentsAreInsertedVerbatim_data();
    void argumentsAreInsertedVerbatim();
};

void TestAppLocalizations::englishTextsAreThoseOfTheInterface()
{
    const AppLocalizationsEn en;
    QCOMPARE(en.localeName(), QStringLiteral("en"));
    // The loop below only sees entries that exist. This comparison is what fails when a key is
    // added without its row in englishTexts.
    QCOMPARE(int(std::size(englishTexts)), textKeyCount);
    // entry.text is a pointer to a member function, called here on the English catalogue. Going
    // through the accessors shows that each one returns its own text and not a neighbour's;
    // entry.key names the culprit on failure.
    for (const EnglishText &entry : englishTexts)
        QVERIFY2((en.*entry.text)() == entry.english, entry.key);
}

void TestAppLocalizations::everyKeyHasATextInEveryLanguage()
{
    for (const QString &name : allLocaleNames) {
        const auto texts = catalogue(name);
        // Comes first so that a lookup falling back to another language is reported as such, and
        // not hidden by that catalogue's perfectly good texts.
        QCOMPARE(texts->localeName(), name);
        // Casting the index to TextKey relies on the enumerators running from 0 to textKeyCount -
        // 1 without gaps.
        for (int i = 0; i < textKeyCount; ++i) {
            const auto key = TextKey(i);
            QVERIFY2(!texts->text(key).isEmpty(), qPrintable(name + u' ' + AppLocalizations::keyName(key)));
            // A text made of blanks alone passes the check above but becomes empty once trimmed,
            // so it fails here.
            QVERIFY2(!texts->text(key).trimmed().isEmpty(), qPrintable(name + u' ' + AppLocalizations::keyName(key)));
        }
        // Messages with arguments are called one by one, with counts of 0, 1 and 7 for the three
        // forms. The limit of more than one character rejects a message that is only its argument:
        // a bare "x" or "7" has size 1.
        for (const QString &composed : { texts->nFiles(0), texts->nFiles(1), texts->nFiles(7), texts->nFolders(0),
                 texts->nFolders(1), texts->nFolders(7), texts->confirmDragAndDropCopyText(2, "x"),
                 texts->confirmDragAndDropMoveText(2, "x"), texts->sureToDelete("x"), texts->confirmDeleteThisJob("x"),
                 texts->deleteAllHistory("x"), texts->historyOfJobName("x"), texts->jobStartedMessage("x"),
                 texts->operationSuccess("x"), texts->rcloneSelfUpdateFailed(-1) })
            QVERIFY2(composed.size() > 1, qPrintable(name));
    }
}

void TestAppLocalizations::traditionalChineseTakesTheListedKeysFromSimplified()
{
    const AppLocalizationsZh zh;
    const AppLocalizationsZhTw zhTw;
    // The cast goes through the base class so that the relation is tested at run time. It succeeds
    // only if the traditional catalogue derives from the simplified one, which is how texts it
    // doesn't override reach it.
    QVERIFY(dynamic_cast<const AppLocalizationsZh *>(static_cast<const AppLocalizations *>(&zhTw)));
    QCOMPARE(zhTw.exit(), zh.exit());
    int listed = 0;
    int ownTexts = 0;
    for (int i = 0; i < textKeyCount; ++i) {
        const auto key = TextKey(i);
        // A listed key must have equal texts in both catalogues. An unlisted key with equal texts
        // is no failure; it just isn't counted as a text of its own.
        if (takenFromSimplified.contains(AppLocalizations::keyName(key))) {
            ++listed;
            QVERIFY2(zhTw.text(key) == zh.text(key), AppLocalizations::keyName(key).data());
        } else if (zhTw.text(key) != zh.text(key)) {
            ++ownTexts;
        }
    }
    // Catches a list entry that matches no key. With one of the 41 names misspelt, the loop would
    // find only 40 and the test would fail, although no text differs.
    QCOMPARE(listed, takenFromSimplified.size());
    // Most of the rest is written in traditional characters of its own.
    QVERIFY2(ownTexts > textKeyCount / 2, qPrintable(QString::number(ownTexts)));
    // nFiles() is composed and has no TextKey in the loop above, so its two versions are compared
    // here; they differ in the first character.
    QCOMPARE(zhTw.nFiles(0), QStringLiteral("沒有文件"));
    QCOMPARE(zh.nFiles(0), QStringLiteral("没有文件"));
}

void TestAppLocalizations::textsKeepTheirFixedParts_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString &name : allLocaleNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TestAppLocalizations::textsKeepTheirFixedParts()
{
    QFETCH(QString, locale);
    const auto texts = catalogue(locale);
    // This label stays English in every catalogue, so one expected value serves all rows.
    QCOMPARE(texts->selfUpdate(), QStringLiteral("Self Update"));
    QVERIFY(texts->stopRcloneWithApp().contains(u"Tarnwick"));
    // The job editor tells a source row from a destination row by its label.
    QVERIFY(texts->source() != texts->destination());
    // The age typed next to this sample reaches the engine unchanged: its letters stay.
    const QString sample = texts->dontSyncFilesOlderThanThisSample();
    QVERIFY(sample.contains(u"2y30d12h30m45s"));
    // The sample must also explain each unit letter, written directly before an ASCII colon; a
    // translated letter or a full-width colon would not be found.
    for (const char *unit : { "y:", "d:", "h:", "m:", "s:" })
        QVERIFY2(sample.contains(QLatin1StringView(unit)), unit);
    // The explorer recognises its local tab by this title, so it must be one of a kind.
    QVERIFY(texts->localDisk() != texts->remote());
    // The two Japanese labels carry their own full-width colon, so an ASCII one fails here.
    if (locale == u"ja") {
        QVERIFY(texts->dontSyncFilesOver().endsWith(u'：'));
        QVERIFY(texts->dontSyncFilesOlderThanThis().endsWith(u'：'));
    }
}

// Pairs each locale with the name of Qt's translation file, which isn't always derived from ours:
// "zh" needs "qtbase_zh_CN". English has no row, since the text looked up is itself English.
void TestAppLocalizations::backIsQtsOwnBackButton_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("qtFile");
    QTest::newRow("de") << "de"
                        << "qtbase_de";
    QTest::newRow("es") << "es"
                        << "qtbase_es";
    QTest::newRow("fr") << "fr"
                        << "qtbase_fr";
    QTest::newRow("ja") << "ja"
                        << "qtbase_ja";
    QTest::newRow("ko") << "ko"
                        << "qtbase_ko";
    QTest::newRow("zh") << "zh"
                        << "qtbase_zh_CN";
    QTest::newRow("zh_TW") << "zh_TW"
                           << "qtbase_zh_TW";
}

void TestAppLocalizations::backIsQtsOwnBackButton()
{
    QFETCH(QString, locale);
    QFETCH(QString, qtFile);
    QTranslator qt;
    // load() returns false when the file isn't found. Only the current row is skipped then, so the
    // other languages are still compared.
    if (!qt.load(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QSKIP("Qt's translations are not installed");
    // The wizard's "< &Back" without its arrow and its mnemonic, in either of the styles
    // translators write them ("&Zurück", "戻る(&B)").
    QString qtBack = qt.translate("QWizard", "< &Back");
    // Three things are removed wherever they match: a bracketed mnemonic as a whole, a lone
    // ampersand, and an arrow at the very start. "< &Zurück" becomes " Zurück" and "< 戻る(&B)"
    // becomes " 戻る"; trimmed() then takes the leading blank. Removing only the ampersand would
    // leave "(B)" behind in the second style.
    qtBack.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|^[<＜]")));
    QCOMPARE(catalogue(locale)->back(), qtBack.trimmed());
}

void TestAppLocalizations::everyMessageInEveryLanguage()
{
    // A new message must either get an entry in messageTexts or be covered elsewhere and counted
    // in the 2, otherwise this fails.
    QCOMPARE(int(std::size(messageTexts)) + 2, messageKeyCount); // nFiles and nFolders: messages()
    for (const MessageTexts &message : messageTexts) {
        QCOMPARE(int(message.byLocale.size()), allLocaleNames.size());
        for (const auto &[locale, expected] : message.byLocale) {
            const QString composed = message.compose(*catalogue(QString::fromUtf8(locale)));
            // The three-argument arg() fills all markers in one pass, so a percent sign inside a
            // composed text can't be taken for a marker in the failure output.
            QVERIFY2(composed == expected, qPrintable(QStringLiteral("%1 %2: %3").arg(locale, message.key, composed)));
        }
    }
}

void TestAppLocalizations::messages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("expected");

    // Each call builds a function that holds its own copy of n. The rows are run after
    // messages_data() has returned, so capturing by reference would leave them reading a dead
    // variable.
    auto files = [](qint64 n) { return Message([n](const AppLocalizations &l) { return l.nFiles(n); }); };
    auto folders = [](qint64 n) { return Message([n](const AppLocalizations &l) { return l.nFolders(n); }); };
    // The zero and one forms are whole texts, while files and folders are only what follows the
    // count: "2" + " files" gives "2 files", and "2" + "ファイル" gives "2ファイル" without a blank.
    struct Plural {
        const char *locale;
        const char *filesZero, *filesOne, *files;
        const char *foldersZero, *foldersOne, *folders;
    };
    // The count-bearing forms as fixed text after the count.
    const Plural plurals[] = {
        { "de", "Keine Dateien", "1 Datei", " Dateien", "Keine Ordner", "1 Ordner", " Ordner" },
        { "en", "No files", "1 file", " files", "No folders", "1 folder", " folders" },
        { "es", "No hay archivos", "1 archivo", " archivos", "No hay carpetas", "1 carpeta", " carpetas" },
        { "fr", "Aucun fichier", "1 fichier", " fichiers", "Aucun dossier", "1 dossier", " dossiers" },
        { "ja", "ファイルなし", "1ファイル", "ファイル", "フォルダーなし", "1フォルダー", "フォルダー" },
        { "ko", "파일 없음", "1 파일", " 파일", "폴더 없음", "1 폴더", " 폴더" },
        { "zh", "没有文件", "1个文件", "个文件", "没有文件夹", "1个文件夹", "个文件夹" },
        { "zh_TW", "沒有文件", "1個文件", "個文件", "沒有文件夾", "1個文件夾", "個文件夾" },
    };
    for (const Plural &p : plurals) {
        const QString l = QString::fromUtf8(p.locale);
        // 0 and 1 come before the language's rules, also where those count 0 like 1
        // (French) or know no "one" (Japanese, Korean, Chinese).
        QTest::addRow("%s nFiles 0", p.locale) << l << files(0) << QString::fromUtf8(p.filesZero);
        QTest::addRow("%s nFiles 1", p.locale) << l << files(1) << QString::fromUtf8(p.filesOne);
        QTest::addRow("%s nFiles 2", p.locale) << l << files(2) << "2" + QString::fromUtf8(p.files);
        // Large counts are written as plain digits, with no grouping separators in any language.
        QTest::addRow("%s nFiles 1000000", p.locale) << l << files(1000000) << "1000000" + QString::fromUtf8(p.files);
        QTest::addRow("%s nFolders 0", p.locale) << l << folders(0) << QString::fromUtf8(p.foldersZero);
        QTest::addRow("%s nFolders 1", p.locale) << l << folders(1) << QString::fromUtf8(p.foldersOne);
        QTest::addRow("%s nFolders 3", p.locale) << l << folders(3) << "3" + QString::fromUtf8(p.folders);
        // 21 ends in 1 but still takes the plural form; only the exact count 1 has its own text.
        QTest::addRow("%s nFolders 21", p.locale) << l << folders(21) << "21" + QString::fromUtf8(p.folders);
    }

    auto copy = Message([](const AppLocalizations &l) { return l.confirmDragAndDropCopyText(3, "Backup"); });
    auto move = Message([](const AppLocalizations &l) { return l.confirmDragAndDropMoveText(12345, "Backup"); });
    QTest::newRow("en copy") << "en" << copy << "Are you sure you want to copy 3 item(s) to Backup?";
    QTest::newRow("fr copy") << "fr" << copy << "Êtes-vous sûr de vouloir copier 3 élément(s) vers Backup ?";
    QTest::newRow("de move") << "de" << move
                             << "Sind Sie sicher, dass Sie 12345 Element(e) nach Backup verschieben möchten?";
    // Japanese and Korean start with the count itself.
    QTest::newRow("ja copy") << "ja" << copy << "3 件のアイテムを Backup にコピーしてもよろしいですか？";
    QTest::newRow("ja move") << "ja" << move << "12345 件のアイテムを Backup に移動してもよろしいですか？";
    QTest::newRow("ko copy") << "ko" << copy << "3 개의 항목을 Backup 에 복사하시겠습니까?";
    QTest::newRow("ko move") << "ko" << move << "12345 개의 항목을 Backup 로 이동하시겠습니까?";
    QTest::newRow("zh_TW move") << "zh_TW" << move << "你確定要移動 12345 個項目到 Backup 嗎？";

    auto deleteJob = Message([](const AppLocalizations &l) { return l.confirmDeleteThisJob("nightly"); });
    auto deleteOther = Message([](const AppLocalizations &l) { return l.confirmDeleteThisJob("weekly"); });
    QTest::newRow("en delete job") << "en" << deleteJob << "Are you sure you want to delete nightly?";
    QTest::newRow("ko delete job") << "ko" << deleteJob << "nightly을(를) 정말로 삭제하시겠습니까?";
    // Japanese shows one sentence for every job.
    QTest::newRow("ja delete job") << "ja" << deleteJob << "ジョブを削除してもよろしいですか？";
    QTest::newRow("ja delete other job") << "ja" << deleteOther << "ジョブを削除してもよろしいですか？";
    // The comparison is exact down to punctuation: this sentence ends in an ASCII question mark,
    // the traditional Chinese one above in a full-width one.
    QTest::newRow("zh delete job") << "zh" << deleteJob << "确定要删除 nightly 吗?";

    auto history = Message([](const AppLocalizations &l) { return l.deleteAllHistory("gdrive:"); });
    QTest::newRow("en history with empty path")
        << "en" << history << "Are you sure you want to delete all history of gdrive:?";
    QTest::newRow("ja history") << "ja" << history << "gdrive: のすべての履歴を削除してもよろしいですか？";
    auto started = Message([](const AppLocalizations &l) { return l.jobStartedMessage(""); });
    // "Job " and " started." each keep their blank, so an empty title leaves two in a row; nothing
    // is trimmed or collapsed.
    QTest::newRow("en empty job title keeps both blanks") << "en" << started << "Job  started.";
    auto title = Message([](const AppLocalizations &l) { return l.historyOfJobName("nightly"); });
    QTest::newRow("ko history title") << "ko" << title << "nightly의 이력";
    auto success = Message([](const AppLocalizations &l) { return l.operationSuccess("Delete"); });
    QTest::newRow("es operation") << "es" << success << "Delete solicitud completada con éxito.";
    auto failed = Message([](const AppLocalizations &l) { return l.rcloneSelfUpdateFailed(-2); });
    QTest::newRow("en self-update failed") << "en" << failed << "Rclone selfupdate failed: -2";
    QTest::newRow("fr self-update failed") << "fr" << failed << "Échec de la mise à jour automatique de rclone : -2";
}

void TestAppLocalizations::messages()
{
    QFETCH(QString, locale);
    QFETCH(Message, message);
    QFETCH(QString, expected);
    QCOMPARE(message(*catalogue(locale)), expected);
}

// Arguments that a second round of substitution would damage. With chained arg() calls, for
// example, a "%2" inside the first argument would be replaced by the second.
void TestAppLocalizations::argumentsAreInsertedVerbatim_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("Qt marker") << "%1";
    QTest::newRow("two Qt markers") << "%2%1";
    QTest::newRow("a placeholder of the catalogue") << "{name}";
    QTest::newRow("blanks kept") << "  spaced  ";
    QTest::newRow("quotes") << "\"a\" 'b'";
}

void TestAppLocalizations::argumentsAreInsertedVerbatim()
{
    QFETCH(QString, argument);
    for (const QString &name : allLocaleNames) {
        const auto texts = catalogue(name);
        // confirmDeleteThisJob() isn't among these checks because its Japanese text doesn't
        // contain the argument.
        QVERIFY(texts->sureToDelete(argument).contains(argument));
        QVERIFY(texts->historyOfJobName(argument).contains(argument));
        QVERIFY(texts->deleteAllHistory(argument).contains(argument));
        QVERIFY(texts->operationSuccess(argument).contains(argument));
        QVERIFY(texts->jobStartedMessage(argument).contains(argument));
        QVERIFY(texts->confirmDragAndDropCopyText(5, argument).contains(argument));
    }
    const AppLocalizationsEn en;
    // contains() would overlook stray characters around the argument, so the English texts are
    // also compared as a whole.
    QCOMPARE(en.sureToDelete(argument), "Are you sure you want to delete " + argument + "?");
    QCOMPARE(
        en.confirmDragAndDropMoveText(1, argument), "Are you sure you want to move 1 item(s) to " + argument + "?");
    // In these languages the job question is the remote question.
    for (const QString name : { "de", "en", "es", "fr", "ko" }) {
        const auto texts = catalogue(name);
        QCOMPARE(texts->confirmDeleteThisJob(argument), texts->sureToDelete(argument));
    }
}

// The texts need no window, so a QCoreApplication is enough and the test runs without a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
