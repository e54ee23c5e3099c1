#pragma once

class DialogOverlay;
class QWidget;

// The busy notice while a connection is probed: a progress indicator and "connecting". A click
// beside it does not close it; the caller finishes it when the probe returns.
DialogOverlay *showConnectingDialog(QWidget *context);
