#pragma once

#include "model/remote_item.h"

#include <QIcon>

// A remote's icon at `size` pixels, centred in a square of `box` pixels; a grey question
// mark for a backend that has no icon.
QIcon remoteIcon(const RemoteItem &remote, int size, int box);
