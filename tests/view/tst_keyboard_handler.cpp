// ctest-labels: gui
#include "controller/provider/cut_copy_paste.h"
#include "view/keyboard_handler.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// One step of a key sequence: "+Ctrl" press, "-Ctrl" release, "*C" auto-repeated press.
struct Step {
    char kind;
    Qt::Key key;
};
// Lets a QVariant hold a step list, which is how addColumn and QFETCH pass the rows' values.
Q_DECLARE_METATYPE(QList<Step>)

class TestKeyboardHandler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sequences_data();
    void sequences();
    void textFieldKeepsItsShortcuts();
    void focusLossReleasesModifiers();
    void heldChangesNotifyOnlyOnChange();

private:
    void send(QWidget *target, const Step &step);

    // Owns m_plain and m_edit through its layout, so both raw pointers dangle once cleanup resets
    // it, until init assigns them again.
    std::unique_ptr<QWidget> m_window;
    QWidget *m_plain = nullptr;
    QLineEdit *m_edit = nullptr;
    std::unique_ptr<KeyboardHandler> m_handler;
    int m_closed = 0;
};

void TestKeyboardHandler::init()
{
    m_closed = 0;
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_plain = new QWidget;
    m_plain->setFocusPolicy(Qt::StrongFocus);
    m_edit = new QLineEdit;
    layout->addWidget(m_plain);
    layout->addWidget(m_edit);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    m_plain->setFocus();
    // Focus arrives through the event loop, so wait for it before the handler is installed and the
    // keys are sent.
    QTRY_COMPARE(QApplication::focusWidget(), m_plain);
    m_handler = std::make_unique<KeyboardHandler>([this] { ++m_closed; });
    m_handler->install();
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    clipboard.resetState();
    // Puts one item on the clipboard, so that a row expecting it cleared can be told from one that
    // leaves it alone.
    clipboard.copyItem(FileItem::create(
        QString(), false, QString(), QString(), QStringLiteral("a"), QStringLiteral("a"), 1, QStringLiteral("/")));
}

void TestKeyboardHandler::cleanup()
{
    m_handler.reset();
    m_window.reset();
    // The held flag lives in the shared instance and outlasts the handler. A row ending with Ctrl
    // down, such as "Ctrl+C", would otherwise make "C alone is typing" start with Ctrl held.
    CutCopyPaste::instance().setCtrlKeyHeld(false);
}

void TestKeyboardHandler::send(QWidget *target, const Step &step)
{
    const bool press = step.kind != '-';
    // Modifiers come from the state before this event: the first Ctrl press carries none, and a
    // following C carries ControlModifier only if the handler recorded that press.
    const Qt::KeyboardModifiers mods = CutCopyPaste::instance().ctrlKeyHeld() ? Qt::ControlModifier : Qt::NoModifier;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, step.key, mods, QString(), step.kind == '*');
    // Delivery is synchronous, so callers can check the state as soon as this returns.
    QApplication::sendEvent(target, &event);
}

// A braced list cannot be an operand of <<, so the rows wrap theirs in this call.
static QList<Step> steps(std::initializer_list<Step> list)
{
    return QList<Step>(list);
}

void TestKeyboardHandler::sequences_data()
{
    QTest::addColumn<QList<Step>>("keys");
    QTest::addColumn<QString>("requests"); // pressed flags: c, x, v, w(aiting)
    QTest::addColumn<bool>("ctrlHeld");
    QTest::addColumn<int>("closed");
    // Used as a yes/no value: 1 expects the item from init to be gone, 0 expects it to be still
    // there.
    QTest::addColumn<int>("cleared");

    QTest::newRow("Ctrl+C") << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_C } }) << "c" << true << 0 << 0;
    QTest::newRow("Ctrl+X") << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_X } }) << "x" << true << 0 << 0;
    QTest::newRow("Ctrl+V") << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_V } }) << "v" << true << 0 << 0;
    QTest::newRow("Ctrl+C then Ctrl+V leaves only paste")
        << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_C }, { '-', Qt::Key_C }, { '+', Qt::Key_V } }) << "v"
        << true << 0 << 0;
    QTest::newRow("C alone is typing") << steps({ { '+', Qt::Key_C }, { '+', Qt::Key_V } }) << "" << false << 0 << 0;
    QTest::newRow("released Ctrl no longer counts")
        << steps({ { '+', Qt::Key_Control }, { '-', Qt::Key_Control }, { '+', Qt::Key_C } }) << "" << false << 0 << 0;
    // The repeated X matters most: if it counted as a fresh press, the request would no longer be
    // just "c".
    QTest::newRow("auto-repeat sets nothing more")
        << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_C }, { '*', Qt::Key_C }, { '*', Qt::Key_X } }) << "c"
        << true << 0 << 0;
    // Ctrl is released first, so Escape arrives without a modifier. It must drop both the "c"
    // request and the item from init.
    QTest::newRow("Escape clears requests and clipboard")
        << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_C }, { '-', Qt::Key_Control }, { '+', Qt::Key_Escape } })
        << "" << false << 0 << 1;
    QTest::newRow("Ctrl+W closes the window")
        << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_W } }) << "" << true << 1 << 0;
    QTest::newRow("W alone does nothing") << steps({ { '+', Qt::Key_W } }) << "" << false << 0 << 0;
    QTest::newRow("the Meta key is no shortcut modifier")
        << steps({ { '+', Qt::Key_Meta }, { '+', Qt::Key_C } }) << "" << false << 0 << 0;
    // Held is a yes/no state, not a count: two presses and one release end at false.
    QTest::newRow("releasing one of two Ctrl keys clears Ctrl")
        << steps({ { '+', Qt::Key_Control }, { '+', Qt::Key_Control }, { '-', Qt::Key_Control } }) << "" << false << 0
        << 0;
}

void TestKeyboardHandler::sequences()
{
    QFETCH(QList<Step>, keys);
    QFETCH(QString, requests);
    QFETCH(bool, ctrlHeld);
    QFETCH(int, closed);
    QFETCH(int, cleared);
    for (const Step &step : keys)
        send(m_plain, step);
    const CutCopyPaste &clipboard = CutCopyPaste::instance();
    const CopyCutPasteState state = clipboard.state();
    // Collects every set flag in the fixed order c, x, v, w, so a leftover request shows up too:
    // copy and paste together give "cv", which fails against "v".
    QString flags;
    if (state.isCopyPressed)
        flags += QLatin1Char('c');
    if (state.isCutPressed)
        flags += QLatin1Char('x');
    if (state.isPastePressed)
        flags += QLatin1Char('v');
    if (state.isCopyWaiting)
        flags += QLatin1Char('w');
    QCOMPARE(flags, requests);
    QCOMPARE(clipboard.ctrlKeyHeld(), ctrlHeld);
    QCOMPARE(m_closed, closed);
    QCOMPARE(!clipboard.hasItems(), cleared == 1);
}

void TestKeyboardHandler::textFieldKeepsItsShortcuts()
{
    m_edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_edit);
    // Created after init has reset and filled the clipboard, so those changes are not counted.
    QSignalSpy requests(&CutCopyPaste::instance(), &CutCopyPaste::changed);
    send(m_edit, { '+', Qt::Key_Control });
    send(m_edit, { '+', Qt::Key_C });
    send(m_edit, { '+', Qt::Key_V });
    QCOMPARE(requests.count(), 0);
    // Also gives the zero count its meaning: had Ctrl not been recorded, send would have delivered
    // C and V as plain typing.
    QVERIFY(CutCopyPaste::instance().ctrlKeyHeld()); // the modifier itself is still tracked
}

void TestKeyboardHandler::focusLossReleasesModifiers()
{
    send(m_plain, { '+', Qt::Key_Control });
    const CutCopyPaste &keys = CutCopyPaste::instance();
    QVERIFY(keys.ctrlKeyHeld());
    // Sent by hand to the window while Ctrl is down, with no key release, so only the deactivation
    // can clear the flag.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_window.get(), &deactivate);
    QVERIFY(!keys.ctrlKeyHeld());
}

void TestKeyboardHandler::heldChangesNotifyOnlyOnChange()
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    QSignalSpy held(&clipboard, &CutCopyPaste::heldKeysChanged);
    QSignalSpy requests(&clipboard, &CutCopyPaste::changed);
    send(m_plain, { '+', Qt::Key_Control });
    // A second full press, not an auto-repeat. Held is already true, so the count stays at 1.
    send(m_plain, { '+', Qt::Key_Control });
    QCOMPARE(held.count(), 1);
    QCOMPARE(requests.count(), 0);
    clipboard.resetState();
    // The state is already reset here, yet this call must notify as well, taking the count from 1
    // to 2.
    clipboard.resetState();
    QCOMPARE(requests.count(), 2); // every publication notifies
}

QTEST_MAIN(TestKeyboardHandler)
#include "tst_keyboard_handler.moc"
