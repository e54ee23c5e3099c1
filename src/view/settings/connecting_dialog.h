#pragma once

class DialogOverlay;
class QWidget;

// The busy notice while a connection is probed: a progress indicator and "connecting". A click
// beside it does not close it; the caller finishes it when the probe returns.
DialogOverlay *showConnectingDialog(QWidget *context);

struct ConnectionProbe;
class QString;

// A failed connection test's message followed by why, where the test can tell: the
// credential was refused, or nothing answered at the address.
QString withProbeReason(const QString &message, const ConnectionProbe &probe);
