#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

// Closing, showing and starting the windows of the application; each window is a
// process of its own.
namespace windowLifecycle
{

// A client window says "child_closing:<id>" and its process ends with 0. The main window
// hides to the tray; where no tray host runs nobody could reach it again, so it quits
// instead through `quit`.
void closeWindow(QWidget *window, bool trayShown, std::function<void()> quit);

// Broadcasts "show_window" to every client window, then shows the main window.
void showAllWindow(QWidget *mainWindow);

// Shows the window in front of the others, and the user's focus in it: hidden in the tray,
// minimised or behind a client window, a question it asks would go unseen.
void bringToFront(QWidget *window);

// The quit's question ("…cancel all active transfers?"), asked over the main window brought
// to the front: the tray's exit item may be chosen while a client window is in front.
QCoro::Task<bool> confirmQuit(QString message);

// Starts a client window with the next id of this process, the channel port and the key.
void createClientWindow();

// Main window: no client window is connected. Client window: the main window answers 1.
QCoro::Task<bool> isLastWindow();

// Once per installation ("tray_already_warned"): tells the user the application runs on
// in the tray, when this is the last window. Runs before the window closes, while it can
// still show the notice.
QCoro::Task<> trayNotice();

} // namespace windowLifecycle
