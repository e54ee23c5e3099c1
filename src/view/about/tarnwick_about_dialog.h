#pragma once

#include <QString>

class AboutBoxFrame;
class DialogOverlay;
class QWidget;

// The about boxes: the application's version with the way to the engine's and the toolkit's
// notices and the end-user licence agreement. Each box is modal and closes on a click beside it.
class TarnwickAboutDialog
{
public:
    static DialogOverlay *showAboutDialog(QWidget *context);
    // The engine's and the toolkit's boxes, above the box they are opened from.
    static DialogOverlay *showAboutRcloneDialog(QWidget *context);
    static DialogOverlay *showAboutQtDialog(QWidget *context);

    // The box bodies; `closeRequested` of each closes it.
    static AboutBoxFrame *buildMainAboutDialog(QWidget *context);
    static AboutBoxFrame *buildAboutRcloneDialog(QWidget *context);
    static AboutBoxFrame *buildAboutQtDialog(QWidget *context);

    // The line under the banner: the catalogue's "Version", a blank and the version read at
    // start-up.
    static QString versionLine();
};
