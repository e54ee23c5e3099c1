#pragma once

#include <QColor>
#include <QString>

class QLineEdit;
class QWidget;

// What the pages of the sync-job editor draw alike: their glyphs, their text colours on the
// panel fill they lie on, and the job name field.
namespace syncJobPages
{

constexpr int kIconBox = 25;
constexpr int kIconSize = 20;

QString glyph(const char *name);
QColor onPage();
QColor greyOnPage();
void setColor(QWidget *widget, const QColor &color);
// Edits `name`, which must outlive the field.
QLineEdit *jobNameLineEdit(QString *name);

} // namespace syncJobPages
