#pragma once

#include "model/provider_item.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// One entry of the wizard's Options page: the value field with its label (the option's Name,
// "*" when Required), a drop-down at its end for an option with Examples or of the type
// "bool", and the Help beside it at twice the field's width. The row only shows and reports;
// the wizard keeps the value in the option.
class OptionRow : public QWidget
{
    Q_OBJECT
public:
    // `option` is read once: its Name, Required, IsPassword, Help, Type, Examples and value.
    OptionRow(int index, const Option &option, QWidget *parent = nullptr);

    int index() const { return m_index; }
    QString optionName() const { return m_name; }
    QLineEdit *field() const { return m_field; }
    QToolButton *suffixButton() const { return m_suffix; }
    QLabel *errorLine() const { return m_error; }
    // Under the field of a stored value the field does not show: that it is kept; null otherwise.
    QLabel *storedNote() const { return m_storedNote; }
    QLabel *helpLabel() const { return m_help; }

    // The line under the field: shown while the option is Required and has no value; in
    // English until the form has been validated once, then in the interface language.
    void showRequiredState(bool missing, bool validated);

Q_SIGNALS:
    void valueChanged(int index, const QString &text);
    void suffixPressed(int index);

private:
    int m_index;
    QString m_name;
    QLineEdit *m_field;
    QToolButton *m_suffix = nullptr;
    QLabel *m_error;
    QLabel *m_storedNote = nullptr;
    QLabel *m_help;
};
