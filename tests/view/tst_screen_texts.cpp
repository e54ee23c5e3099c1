// ctest-labels: gui;engine
// Every text of the job, remote, mount and transfer screens fits the room it has at the
// screen's default size, in each of the eight languages: nothing cut, clipped or hidden
// behind an ellipsis except the user's own paths and names.
#include "l10n/localization_notifier.h"
#include "support/screen_gallery.h"
#include "support/widget_checks.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(UILanguage)

class TestScreenTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyTextFits_data();
    void everyTextFits();
    void newFolderAndRenameSpeakOneLanguage();

private:
    ScreenGallery m_gallery;
};

void TestScreenTexts::initTestCase()
{
    QString error;
    QVERIFY2(m_gallery.setUp(&error), qPrintable(error));
    ScreenGallery::applyTheme(false);
}

void TestScreenTexts::cleanupTestCase()
{
    m_gallery.tearDown();
}

void TestScreenTexts::everyTextFits_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<QString>("screen");
    for (const UILanguage language : allUILanguages())
        for (const QString &screen : ScreenGallery::screenNames())
            QTest::addRow("%s %s", qPrintable(ScreenGallery::languageTag(language)), qPrintable(screen))
                << language << screen;
}

void TestScreenTexts::everyTextFits()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, screen);
    ScreenGallery::applyLanguage(language);
    const std::unique_ptr<QWidget> window = ScreenGallery::makeWindow();
    QWidget *root = m_gallery.open(screen, window.get());
    QVERIFY2(root, qPrintable(screen));
    const QStringList clipped = widgetChecks::clippedTexts(root, m_gallery.userTexts());
    ScreenGallery::close(window.get());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

void TestScreenTexts::newFolderAndRenameSpeakOneLanguage()
{
    // Their titles and actions are fixed English texts: so is Cancel, in every language.
    ScreenGallery::applyLanguage(UILanguage::german);
    const std::unique_ptr<QWidget> window = ScreenGallery::makeWindow();
    for (const auto &[title, action] :
        { std::pair { "Create Directory under \"docs\"", "Create" }, std::pair { "Rename \"a.txt\"", "Rename" } }) {
        DialogOverlay *overlay = explorerDialogs::openNameDialog(window.get(),
            { .title = QString::fromUtf8(title),
                .hint = QStringLiteral("Name"),
                .actionText = QString::fromUtf8(action) });
        QVERIFY(overlay);
        QCOMPARE(overlay->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
        QCOMPARE(overlay->findChild<QPushButton *>(QStringLiteral("actionButton"))->text(), QString::fromUtf8(action));
        overlay->dismiss();
        QTRY_VERIFY(DialogOverlay::openOn(window.get()).isEmpty());
    }
    ScreenGallery::applyLanguage(UILanguage::english);
}

QTEST_MAIN(TestScreenTexts)
#include "tst_screen_texts.moc"
