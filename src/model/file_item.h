#pragma once

#include "model/mime_type_text.h"
#include "model/mod_time_text.h"
#include "util/json_fwd.h"
#include "util/optional_text.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct FileItem;
// A FileItem is a handle on one row or tree node: it is shared, never copied, and two
// handles are equal only when they point at the same item.
using FileItemPtr = std::shared_ptr<FileItem>;
using FileItemList = QList<FileItemPtr>;

// One entry of a folder listing. The first seven fields carry the engine's key names.
// Strings are implicitly shared: every item of one listing holds the same Remote text
// and the same Parent, and ID shares Path's text when the engine sent no ID; MimeType
// points into the process's pool of types. A listing holds hundreds of thousands of
// these: the fields are laid out to fit in 152 bytes, so that an item with its count block
// takes one 176-byte heap block.
struct FileItem {
    std::optional<QString> ID;
    bool IsDir = false;
    std::optional<bool> Dirty;
    MimeTypeText MimeType;
    ModTimeText ModTime;
    QString Name;
    QString Path;
    qint64 Size = 0;
    OptionalText Remote;
    FileItemPtr Parent;
    OptionalText DisplayName;

    static FileItemPtr create(std::optional<QString> id, bool isDir, QString mimeType, ModTimeText modTime,
        QString name, QString path, qint64 size, OptionalText remote = std::nullopt, FileItemPtr parent = nullptr,
        std::optional<bool> dirty = std::nullopt, OptionalText displayName = std::nullopt);

    // Throws DecodeError for a missing required key or a value of the wrong type.
    static FileItemPtr decode(const Json &object);
    static FileItemPtr fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;
};

// The one shared item for a folder that was not found; recognised by identity.
const FileItemPtr &kErrorFileItem();

// The "list" of an "operations/list" answer, read straight into items (ListingReader):
// 20 MB of JSON for a folder of 100,000 files take a few tens of milliseconds. Throws
// DecodeError for text that is no JSON, a "list" that is no array, any entry of the
// wrong shape, or more entries than any folder holds. A big list is built on up to
// `threads` threads (this one included).
FileItemList decodeFileItemList(const QByteArray &answer, int threads = 1);
