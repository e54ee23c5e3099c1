#pragma once

#include <QWidget>

class DialogOverlay;

// The settings dialog: every settings section in one scrolling list inside a movable dialog.
// Each control stores its setting the moment it changes; there is no OK or Cancel.
class SettingsDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 650;

    explicit SettingsDialog(QWidget *parent = nullptr);

    // Opens the dialog over the window of `context`; a click beside it closes it.
    static DialogOverlay *show(QWidget *context);
};
