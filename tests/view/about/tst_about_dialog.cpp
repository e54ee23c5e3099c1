// ctest-labels: gui
#include "global.h"
#include "model/app_links.h"
#include "util/launch_url.h"
#include "view/about/about_box_frame.h"
#include "view/about/tarnwick_about_dialog.h"
#include "view/components/dialog_overlay.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Opens the about boxes on a real 1200x900 window and drives them by object name, emitting
// linkActivated by hand in place of a click on a link. init() swaps the URL launcher for one that
// records addresses in m_opened, or refuses while m_browserWorks is false, so no browser is
// started. The tests then compare what was recorded and which overlays DialogOverlay::openOn still
// lists for the window. cleanup() takes the launcher out again before it destroys the window.
class TestAboutDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void versionLineIsExactlyVersionAndTheStartUpVersion();
    void engineBoxClosesBackToTheMainBox();
    void toolkitBoxLinksOpenTheirPages();
    void engineBoxLinksOpenTheirPages();
    void aLinkThatCannotBeOpenedChangesNothing();
    void bannerIsShown();

private:
    // Asks anew on each call, so the count is current. The newest box comes last: with the engine
    // box over the main one, last() is aboutRcloneBox and first() is the main box.
    QList<DialogOverlay *> open() const { return DialogOverlay::openOn(m_window.get()); }
    std::unique_ptr<QWidget> m_window;
    QStringList m_opened;
    bool m_browserWorks = true;
};

void TestAboutDialog::init()
{
    m_opened.clear();
    m_browserWorks = true;
    // The lambda reads the flag through this when a link is opened, so a test can still switch it
    // after init().
    setUrlLauncherForTesting([this](const QUrl &url) {
        if (!m_browserWorks)
            return false;
        m_opened.append(url.toString());
        return true;
    });
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 900);
    m_window->show();
}

void TestAboutDialog::cleanup()
{
    // The launcher from init() holds this, so it must not outlive the fixture.
    setUrlLauncherForTesting({});
    m_window.reset();
}

void TestAboutDialog::versionLineIsExactlyVersionAndTheStartUpVersion()
{
    // Set before the box is built, because the label is read as soon as showAboutDialog() returns.
    Global::appVersion = QStringLiteral("1.2.3");
    DialogOverlay *box = TarnwickAboutDialog::showAboutDialog(m_window.get());
    QVERIFY(box);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("versionLine"))->text(), QStringLiteral("Version 1.2.3"));
}

void TestAboutDialog::engineBoxClosesBackToTheMainBox()
{
    // The QPointer turns null when the box is deleted, which the end of this test waits for.
    QPointer<DialogOverlay> main = TarnwickAboutDialog::showAboutDialog(m_window.get());
    // The target is a fragment, not an address: it has to open a second box and leave m_opened
    // empty.
    Q_EMIT main->findChild<QLabel *>(QStringLiteral("aboutRcloneLink"))->linkActivated(QStringLiteral("#rclone"));
    QCOMPARE(open().size(), 2);
    QCOMPARE(open().last()->body()->objectName(), QStringLiteral("aboutRcloneBox"));
    QTest::mouseClick(open().last()->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    // Polled, since a closed box may leave the list only after the event loop has run.
    QTRY_COMPARE(open().size(), 1);
    QCOMPARE(open().first(), main.data());

    Q_EMIT main->findChild<QLabel *>(QStringLiteral("aboutQtLink"))->linkActivated(QStringLiteral("#qt"));
    QCOMPARE(open().last()->body()->objectName(), QStringLiteral("aboutQtBox"));
    QTest::mouseClick(open().last()->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_COMPARE(open().size(), 1);

    // The X icon closes the main box.
    QTest::mouseClick(main->findChild<QToolButton *>(QStringLiteral("closeIcon")), Qt::LeftButton);
    QTRY_VERIFY(!main);
    QVERIFY(m_opened.isEmpty());
}

void TestAboutDialog::toolkitBoxLinksOpenTheirPages()
{
    DialogOverlay *box = TarnwickAboutDialog::showAboutQtDialog(m_window.get());
    auto *note = box->findChild<QLabel *>(QStringLiteral("toolkitNote"));
    // qVersion() is the version of the Qt library loaded at run time, which can differ from the
    // one compiled against.
    QVERIFY(note->text().contains(QString::fromLatin1(qVersion())));
    Q_EMIT note->linkActivated(AppLinks::toolkitDocumentationUrl());
    Q_EMIT box->findChild<QLabel *>(QStringLiteral("viewLicensesLink"))->linkActivated(AppLinks::toolkitLicenceUrl());
    // The list compares in order: documentation first, licence second.
    QTRY_COMPARE(m_opened, QStringList({ QStringLiteral("https://doc.qt.io"), AppLinks::toolkitLicenceUrl() }));
    // The links name the addresses they open.
    QVERIFY(note->text().contains(QStringLiteral("href=\"https://doc.qt.io\"")));
}

void TestAboutDialog::engineBoxLinksOpenTheirPages()
{
    DialogOverlay *box = TarnwickAboutDialog::showAboutRcloneDialog(m_window.get());
    auto *note = box->findChild<QLabel *>(QStringLiteral("distributionNote"));
    QVERIFY(note->text().contains(QStringLiteral("href=\"https://rclone.org/downloads/\"")));
    QVERIFY(note->text().endsWith(QStringLiteral("rclone home page</a>.")));
    Q_EMIT note->linkActivated(AppLinks::engineDownloadsUrl());
    QTRY_COMPARE(m_opened, QStringList({ QStringLiteral("https://rclone.org/downloads/") }));
    QVERIFY(box->findChild<QLabel *>(QStringLiteral("licenceText"))
                ->text()
                .startsWith(QStringLiteral("Permission is hereby granted")));
}

void TestAboutDialog::aLinkThatCannotBeOpenedChangesNothing()
{
    m_browserWorks = false;
    DialogOverlay *box = TarnwickAboutDialog::showAboutRcloneDialog(m_window.get());
    Q_EMIT box->findChild<QLabel *>(QStringLiteral("distributionNote"))->linkActivated(AppLinks::engineDownloadsUrl());
    // An expected non-event gives nothing to poll for, so a fixed wait lets a late box or a late
    // launch show up. A count of 1 then means that the failure opened no further box.
    QTest::qWait(50);
    QCOMPARE(open().size(), 1);
    QVERIFY(m_opened.isEmpty());
    // A build without the maker's site has no agreement link to offer.
    if (AppLinks::eulaUrl().isEmpty()) {
        DialogOverlay *main = TarnwickAboutDialog::showAboutDialog(m_window.get());
        QVERIFY(!main->findChild<QLabel *>(QStringLiteral("eulaLink")));
    }
}

void TestAboutDialog::bannerIsShown()
{
    DialogOverlay *box = TarnwickAboutDialog::showAboutDialog(m_window.get());
    const QPixmap banner = box->findChild<QLabel *>(QStringLiteral("banner"))->pixmap();
    QVERIFY(!banner.isNull());
    // The size is divided by the pixel ratio, so a 600x160 pixmap at ratio 2 passes as 300x80 too.
    QCOMPARE(banner.deviceIndependentSize().toSize(), QSize(300, 80));
    QCOMPARE(box->body()->width(), 450);
}

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
