#pragma once

#include "model/file_item.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The type text and icon of an explorer entry: 24 common extensions have a name and an
// icon of their own; every other file is described by its MIME type through the
// extension-to-MIME table shipped in the resources (":/assets/data/mime_extensions.tsv").

enum class FileIconShape {
    upArrow, // the ".." row
    downArrow, // the "." row
    folder,
    archive,
    application,
    article,
    pdf,
    image,
    audio,
    video,
    installer,
    otherFile,
};

// The text after the last "." of a name; the whole name when it has none.
QString fileExtensionOf(const QString &name);

// The Type column's text of a file (folders never reach it). Extensions compare exactly,
// case-sensitive; an unknown one is typed by the first extension, in extension order,
// whose MIME type is the lower-cased `mimeType`, else by the lower-cased MIME type itself.
// O(1) after the table's one-time load.
QString getDisplayFileType(const QString &extension, const QString &mimeType);

// The first extension (without a point) of a lower-case MIME type in the shipped table,
// or an empty text.
QString extensionForMimeType(const QString &lowerMimeType);

FileIconShape getDisplayIconData(const FileItem &item);
// Yellow 700 for folders, grey 500 for files and the "." and ".." rows.
QColor fileIconColor(FileIconShape shape);
// The resource path of the shape's SVG.
QString fileIconResource(FileIconShape shape);
// The shape in its colour; one shared QIcon per shape.
QIcon fileIcon(FileIconShape shape);
QIcon getDisplayIcon(const FileItem &item);
// The folder tree's node icon: the folder shape in amber.
QIcon treeFolderIcon();
