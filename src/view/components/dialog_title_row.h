#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The title row of the manager dialogs and the wizard: the title on the left and a close icon
// button at the top right. The caller connects the button to its dialog.
struct DialogTitleRow {
    QWidget *row;
    QLabel *title;
    QToolButton *close;
};

DialogTitleRow makeDialogTitleRow(const QString &title, const char *titleName, const char *closeName);
