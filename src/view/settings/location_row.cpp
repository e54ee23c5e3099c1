/*
 * Binds one text setting to a label, an edit field and an optional Browse button. Typed text goes
 * to the setter at once; a browsed path goes through browse(), which opens either the test picker
 * or the platform dialog and gets the answer later through a callback. A process-wide flag is held
 * from the opening until that callback runs, so a picker that never answers would block all
 * further browsing. The values come back through rebuild(), which does not call the setter.
 */
#include "view/settings/location_row.h"

#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/shown_text.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <exception>
#include <memory>

namespace
{

bool pickerOpen = false;

// An empty function counts as false in browse(), which then takes the platform's picker.
PathPicker &testPicker()
{
    static PathPicker picker;
    return picker;
}

// Non-blocking, so that the settings stay usable while the picker is open.
void platformPicker(QWidget *parent, PickerKind kind, QString startFolder, std::function<void(QStringList)> done)
{
    // Both closing and destroying the dialog lead to an answer, and the shared flag lets only the
    // first through. After a normal close the chosen paths are delivered, then deleteLater()
    // destroys the dialog and the empty answer from destroyed is dropped.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](const QStringList &paths) {
        if (*answered)
            return;
        *answered = true;
        done(paths);
    };
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr);
    if (kind == PickerKind::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setDirectory(startFolder);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
        dialog->deleteLater();
    });
    // Gone with its window before an answer: nothing was chosen.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer({}); });
    dialog->open();
}

} // namespace

LocationRow::LocationRow(const QString &label, const QString &value, PickerKind kind, bool enabled,
    std::function<void(QString)> setter, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label))
    , m_field(new QLineEdit(value))
    , m_kind(kind)
    , m_setter(std::move(setter))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(m_label, 2);
    row->addWidget(m_field, 3);
    if (kind != PickerKind::none) {
        m_browse = new QPushButton(asWritten(localizationProvider().value()->browse()));
        m_browse->setObjectName(QStringLiteral("browseButton"));
        connect(m_browse, &QPushButton::clicked, this, &LocationRow::browse);
        row->addWidget(m_browse, 1);
    } else {
        row->addStretch(1);
    }
    // textEdited is emitted for edits by the user only; the setText() calls in rebuild() and
    // browse() do not reach the setter through it.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_setter(text); });
    rebuild(value, enabled);
}

void LocationRow::rebuild(const QString &value, bool enabled)
{
    if (m_field->text() != value)
        m_field->setText(value);
    m_field->setEnabled(enabled);
    if (m_browse)
        m_browse->setEnabled(enabled);
    // browse() is public and can be called without the button, so it checks this property itself.
    setProperty("rowEnabled", enabled);
}

void LocationRow::setLabel(const QString &label)
{
    m_label->setText(label);
}

void LocationRow::setBrowseText(const QString &text)
{
    if (m_browse)
        m_browse->setText(asWritten(text));
}

void LocationRow::browse()
{
    if (m_kind == PickerKind::none || !property("rowEnabled").toBool() || pickerOpen)
        return;
    pickerOpen = true;
    QPointer<LocationRow> self(this);
    // Copied out of the row, so that a path chosen after the row is gone is still stored; only the
    // display in the field depends on the row being alive.
    auto setter = m_setter;
    auto done = [self, setter](QStringList paths) {
        pickerOpen = false;
        if (paths.isEmpty())
            return;
        QString path = paths.first();
        // With a backslash path such as C:\tools\rclone the setter receives C:/tools/rclone.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        setter(path);
        if (self)
            self->m_field->setText(path);
    };
    const QString start = m_kind == PickerKind::folder ? m_field->text() : QString();
    try {
        if (testPicker())
            testPicker()(this, m_kind, start, done);
        else
            platformPicker(this, m_kind, start, done);
    } catch (const std::exception &e) {
        appLogError(QStringLiteral("Failed to open the picker: ") + QString::fromUtf8(e.what()));
        // No answer will come from a picker that threw, so the flag is released here; otherwise
        // every later browse() would return at its first check.
        pickerOpen = false;
    }
}

namespace LocationMixin
{

LocationRow *locationRow(
    const QString &label, const QString &value, PickerKind kind, bool enabled, std::function<void(QString)> setter)
{
    return new LocationRow(label, value, kind, enabled, std::move(setter));
}

LocationRow *locationRow(
    const QString &label, const QString &value, PickerKind kind, std::function<void(QString)> setter)
{
    return new LocationRow(label, value, kind, true, std::move(setter));
}

bool isPickerOpen()
{
    return pickerOpen;
}

void setPathPickerForTesting(PathPicker picker)
{
    testPicker() = std::move(picker);
}

} // namespace LocationMixin
