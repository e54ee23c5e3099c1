/*
 * Builds a row of a stretching title and a flat close button and returns the three widgets; the
 * row has no parent yet, so the caller must place it in a layout or own it.
 */
#include "view/components/dialog_title_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

DialogTitleRow makeDialogTitleRow(const QString &title, const char *titleName, const char *closeName)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title);
    label->setObjectName(QLatin1String(titleName));
    // Keeps a title with markup characters from being rendered as HTML.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    auto *close = new QToolButton;
    close->setObjectName(QLatin1String(closeName));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(row->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    layout->addWidget(close, 0, Qt::AlignTop);
    return { row, label, close };
}
