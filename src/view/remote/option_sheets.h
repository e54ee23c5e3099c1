#pragma once

#include "model/provider_item.h"

#include <QString>

#include <functional>

class DialogOverlay;
class QWidget;

// The two modal sheets that rise from the bottom of the window to fill in an option. A click
// on an entry runs `picked` with its value and closes the sheet; a click above the sheet or
// Escape closes it without a value.

// The option's Examples, each with its Value in bold and its Help below.
DialogOverlay *showExamplesSheet(QWidget *context, const Option &option, std::function<void(QString)> picked);
// The option's Name and Help over the two entries "true" and "false".
DialogOverlay *showBoolSheet(QWidget *context, const Option &option, std::function<void(QString)> picked);
