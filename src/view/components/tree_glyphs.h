#pragma once

#include <QIcon>

struct RemoteItem;

// Glyphs the folder trees and storage lists share.

// The remote's icon at `size` pixels, or a grey question mark for a backend without one.
QIcon remoteIconOrQuestionMark(const RemoteItem &remote, int size);
