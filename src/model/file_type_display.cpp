/*
 * Turns an entry's name and MIME type into the type text and icon a table shows. A short built-in
 * table of extensions is asked first for both; after that the text falls back to a MIME table read
 * from a bundled resource, and the icon to a generic shape. The MIME table and the icons are made
 * on first use and kept for the life of the process.
 */
#include "model/file_type_display.h"

#include <QFile>
#include <QHash>

#include <array>

namespace
{

struct KnownExtension {
    const char16_t *extension;
    const char16_t *typeText;
    FileIconShape shape;
};

// Compared exactly and in this order; only "ppt" stands for presentations.
constexpr KnownExtension kKnownExtensions[] = {
    { u"zip", u"Archive", FileIconShape::archive },
    { u"rar", u"Archive", FileIconShape::archive },
    { u"7z", u"Archive", FileIconShape::archive },
    { u"dmg", u"Archive", FileIconShape::archive },
    { u"exe", u"Application", FileIconShape::application },
    { u"txt", u"Text Document", FileIconShape::article },
    { u"pdf", u"PDF Document", FileIconShape::pdf },
    { u"doc", u"Word Document", FileIconShape::article },
    { u"docx", u"Word Document", FileIconShape::article },
    { u"xls", u"Excel Document", FileIconShape::article },
    { u"xlsx", u"Excel Document", FileIconShape::article },
    { u"ppt", u"PowerPoint Document", FileIconShape::article },
    { u"jpg", u"Image", FileIconShape::image },
    { u"jpeg", u"Image", FileIconShape::image },
    { u"png", u"Image", FileIconShape::image },
    { u"gif", u"Image", FileIconShape::image },
    { u"mp3", u"Audio", FileIconShape::audio },
    { u"wav", u"Audio", FileIconShape::audio },
    { u"flac", u"Audio", FileIconShape::audio },
    { u"mp4", u"Video", FileIconShape::video },
    { u"avi", u"Video", FileIconShape::video },
    { u"mkv", u"Video", FileIconShape::video },
    { u"msi", u"Installer", FileIconShape::installer },
    { u"pkg", u"Installer", FileIconShape::installer },
};

// The match is case-sensitive, so "ZIP" finds nothing. The returned pointer leads into the static
// table and stays valid.
const KnownExtension *findKnown(const QString &extension)
{
    for (const KnownExtension &known : kKnownExtensions)
        if (extension == QStringView(known.extension))
            return &known;
    return nullptr;
}

// MIME type to its first extension in the table's (extension) order.
QHash<QString, QString> loadMimeTable()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/assets/data/mime_extensions.tsv"));
    // If the resource cannot be opened, mimeTable keeps the empty table, and types outside the
    // built-in list show as their lower-cased MIME text.
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QByteArray content = file.readAll();
    for (const QByteArray &line : content.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A line is extension, tab, MIME type; one with no tab, or with nothing before it, is
        // skipped. trimmed also removes a trailing carriage return.
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString mime = QString::fromUtf8(line.mid(tab + 1)).trimmed();
        if (!table.contains(mime))
            table.insert(mime, QString::fromUtf8(line.left(tab)));
    }
    return table;
}

const QHash<QString, QString> &mimeTable()
{
    static const QHash<QString, QString> table = loadMimeTable();
    return table;
}

// Sizes the name and icon arrays, so otherFile has to stay the last enumerator.
constexpr int kShapeCount = int(FileIconShape::otherFile) + 1;

} // namespace

// A name without a dot counts as its own extension: "a.tar.gz" gives "gz", "zip" gives "zip", and
// "notes." gives an empty text.
QString fileExtensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// The lookup does not change case, so callers pass lower case; an unknown type gives an empty
// text.
QString extensionForMimeType(const QString &lowerMimeType)
{
    return mimeTable().value(lowerMimeType);
}

QString getDisplayFileType(const QString &extension, const QString &mimeType)
{
    if (const KnownExtension *known = findKnown(extension))
        return QString::fromUtf16(known->typeText);
    const QString lower = mimeType.toLower();
    const QString found = extensionForMimeType(lower);
    return found.isEmpty() ? lower : found;
}

FileIconShape getDisplayIconData(const FileItem &item)
{
    // The synthetic names are tested before IsDir because those rows are folders too, and IsDir
    // before the extension so that a folder named "x.zip" keeps the folder icon.
    if (item.Name == QLatin1String(".."))
        return FileIconShape::upArrow;
    if (item.Name == QLatin1String("."))
        return FileIconShape::downArrow;
    if (item.IsDir)
        return FileIconShape::folder;
    if (const KnownExtension *known = findKnown(fileExtensionOf(item.Name)))
        return known->shape;
    return FileIconShape::otherFile;
}

QColor fileIconColor(FileIconShape shape)
{
    return shape == FileIconShape::folder ? QColor(0xFB, 0xC0, 0x2D) : QColor(0x9E, 0x9E, 0x9E);
}

QString fileIconResource(FileIconShape shape)
{
    // Indexed by the enum's value, so a new shape needs its name at the same position.
    static const std::array<const char *, kShapeCount> names = { "up_arrow", "down_arrow", "folder", "archive",
        "application", "article", "pdf", "image", "audio", "video", "installer", "other_file" };
    return QStringLiteral(":/assets/images/file_types/%1.svg").arg(QLatin1String(names[size_t(shape)]));
}

QIcon fileIcon(FileIconShape shape)
{
    // QIcon is not thread-safe to share; icons are made and used on the GUI thread only.
    static std::array<QIcon, kShapeCount> icons;
    QIcon &icon = icons[size_t(shape)];
    if (icon.isNull())
        icon = QIcon(fileIconResource(shape));
    return icon;
}

QIcon getDisplayIcon(const FileItem &item)
{
    return fileIcon(getDisplayIconData(item));
}

QIcon treeFolderIcon()
{
    // Kept apart from fileIcon's array because this picture belongs to no FileIconShape.
    static QIcon icon;
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/assets/images/file_types/tree_folder.svg"));
    return icon;
}
