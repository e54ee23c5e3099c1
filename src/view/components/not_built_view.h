#pragma once

#include <QString>

class QWidget;

// What an entry opens while the view it leads to is still missing from this build: a notice
// naming the view, so the entry is visibly inert rather than silently dead.
void showNotBuiltYet(QWidget *context, const QString &viewName);
