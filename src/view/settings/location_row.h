#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

enum class PickerKind { none, folder, file };

// Opens a picker and hands the chosen paths to `done` once it closes (nothing chosen: an empty
// list). `done` runs exactly once, also when the picker goes away without an answer.
using PathPicker
    = std::function<void(QWidget *parent, PickerKind kind, QString startFolder, std::function<void(QStringList)> done)>;

// One settings row bound to a text setting: label, text field and, with a picker kind, a
// Browse button, sharing the width 2 : 3 : 1. Typing stores the whole text after every change;
// a chosen path is stored with forward slashes and shown in the field.
class LocationRow : public QWidget
{
    Q_OBJECT
public:
    LocationRow(const QString &label, const QString &value, PickerKind kind, bool enabled,
        std::function<void(QString)> setter, QWidget *parent = nullptr);

    // The row built again from the record: the field shows `value` (the caret stays where it
    // is when the text is already that), and the row is enabled or not.
    void rebuild(const QString &value, bool enabled);
    void setLabel(const QString &label);
    void setBrowseText(const QString &text);

    QLineEdit *field() const { return m_field; }
    QPushButton *browseButton() const { return m_browse; }
    void browse();

private:
    QLabel *m_label;
    QLineEdit *m_field;
    QPushButton *m_browse = nullptr;
    PickerKind m_kind;
    std::function<void(QString)> m_setter;
};

namespace LocationMixin
{

// The row builder of the settings sections; the variant without `enabled` is always enabled.
LocationRow *locationRow(
    const QString &label, const QString &value, PickerKind kind, bool enabled, std::function<void(QString)> setter);
LocationRow *locationRow(
    const QString &label, const QString &value, PickerKind kind, std::function<void(QString)> setter);

// One flag for the whole process: true while a picker of a location row is open, so that only
// one of them is open at a time.
bool isPickerOpen();

// The platform's file and folder pickers; tests put their own in place (empty: the platform's).
void setPathPickerForTesting(PathPicker picker);

} // namespace LocationMixin
