#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The title row of the larger dialogs: the title at the left, a close (×) icon button at
// the right. The caller connects the button; its object name is `closeName`.
struct DialogTitleRow {
    QWidget *row;
    QLabel *title;
    QToolButton *close;
};
DialogTitleRow makeDialogTitleRow(const QString &title, const char *titleName, const char *closeName);
