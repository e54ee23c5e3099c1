// ctest-labels: gui
#include "model/file_type_display.h"

#include <QPixmap>
#include <QTest>

// Needed for FileIconShape to serve as a test column; it must stand at global scope and before the
// first use in addColumn.
Q_DECLARE_METATYPE(FileIconShape)

class TestFileTypeDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesAndIcons_data();
    void typesAndIcons();
    void syntheticRowsAndFolders_data();
    void syntheticRowsAndFolders();
    void everyIconIsDrawn();
};

void TestFileTypeDisplay::typesAndIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("type");
    QTest::addColumn<FileIconShape>("shape");
    using S = FileIconShape;
    // Each row gives a name and a MIME type, then the expected type text and icon shape.
    QTest::newRow("zip") << "a.zip"
                         << "application/zip"
                         << "Archive" << S::archive;
    // With an empty MIME type the extension alone has to decide, here and in the other rows that
    // leave it out.
    QTest::newRow("dmg") << "disk.dmg"
                         << ""
                         << "Archive" << S::archive;
    QTest::newRow("exe") << "setup.exe"
                         << "application/x-msdownload"
                         << "Application" << S::application;
    QTest::newRow("txt") << "notes.txt"
                         << "text/plain"
                         << "Text Document" << S::article;
    QTest::newRow("pdf") << "report.pdf"
                         << "application/pdf"
                         << "PDF Document" << S::pdf;
    QTest::newRow("docx") << "letter.docx"
                          << ""
                          << "Word Document" << S::article;
    QTest::newRow("xls") << "sheet.xls"
                         << ""
                         << "Excel Document" << S::article;
    QTest::newRow("ppt") << "talk.ppt"
                         << ""
                         << "PowerPoint Document" << S::article;
    // "ppt" is a known extension but "pptx" is not, so the text comes from the MIME type and the
    // icon falls back to the general file shape.
    QTest::newRow("pptx takes the MIME path")
        << "talk.pptx"
        << "application/vnd.openxmlformats-officedocument.presentationml.presentation"
        << "pptx" << S::otherFile;
    QTest::newRow("gif") << "anim.gif"
                         << "image/gif"
                         << "Image" << S::image;
    QTest::newRow("flac") << "song.flac"
                          << "audio/flac"
                          << "Audio" << S::audio;
    QTest::newRow("mkv") << "film.mkv"
                         << "video/x-matroska"
                         << "Video" << S::video;
    QTest::newRow("pkg") << "tool.pkg"
                         << ""
                         << "Installer" << S::installer;
    QTest::newRow("msi") << "tool.msi"
                         << ""
                         << "Installer" << S::installer;
    // "JPG" does not match the lower-case extension, so the picture is neither called "Image" nor
    // given the image icon. The text is then an extension belonging to image/jpeg.
    QTest::newRow("extensions are case-sensitive") << "Photo.JPG"
                                                   << "image/jpeg"
                                                   << "jfif" << S::otherFile;
    QTest::newRow("only the last extension counts") << "archive.tar.gz"
                                                    << "application/gzip"
                                                    << "gz" << S::otherFile;
    // Without a point "README" itself is the extension, which is unknown. The same text/plain that
    // goes unused for notes.txt then supplies "brf".
    QTest::newRow("no point: the whole name") << "README"
                                              << "text/plain"
                                              << "brf" << S::otherFile;
    QTest::newRow("a name that is a known extension") << "zip"
                                                      << ""
                                                      << "Archive" << S::archive;
    QTest::newRow("first extension in order") << "data.bin"
                                              << "application/octet-stream"
                                              << "bin" << S::otherFile;
    // The MIME type is lowered before it is looked up. It decides the text alone: the shape stays
    // otherFile and does not become pdf.
    QTest::newRow("MIME type lowered") << "x.unknown"
                                       << "APPLICATION/PDF"
                                       << "pdf" << S::otherFile;
    // The parameter is not cut off, so the lookup finds nothing and the whole text is shown, as
    // for the unlisted type below.
    QTest::newRow("parameter: shown in full, lowered") << "x.unknown"
                                                       << "Text/Plain; charset=UTF-8"
                                                       << "text/plain; charset=utf-8" << S::otherFile;
    QTest::newRow("type not in the table") << "x.q"
                                           << "application/x-tarnwick-test"
                                           << "application/x-tarnwick-test" << S::otherFile;
    QTest::newRow("no MIME type") << "x.q"
                                  << ""
                                  << "" << S::otherFile;
}

void TestFileTypeDisplay::typesAndIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, mimeType);
    QFETCH(QString, type);
    QFETCH(FileIconShape, shape);
    // The type text is worked out from the extension and MIME type, the shape from a whole item;
    // both get the same name, so they must agree on what its extension is.
    QCOMPARE(getDisplayFileType(fileExtensionOf(name), mimeType), type);
    const FileItemPtr item = FileItem::create(std::nullopt, false, mimeType, QString(), name, name, 1);
    QCOMPARE(getDisplayIconData(*item), shape);
    // Every shape named in this table has the same grey; the folder's yellow is checked in the
    // next test.
    QCOMPARE(fileIconColor(shape), QColor(0x9E9E9E));
}

void TestFileTypeDisplay::syntheticRowsAndFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileIconShape>("shape");
    QTest::addColumn<QColor>("color");
    QTest::newRow("..") << ".." << FileIconShape::upArrow << QColor(0x9E9E9E);
    QTest::newRow(".") << "." << FileIconShape::downArrow << QColor(0x9E9E9E);
    // The name ends in ".zip", yet the icon is a folder: being a directory counts before the
    // extension.
    QTest::newRow("folder") << "photos.zip" << FileIconShape::folder << QColor(0xFBC02D);
}

void TestFileTypeDisplay::syntheticRowsAndFolders()
{
    QFETCH(QString, name);
    QFETCH(FileIconShape, shape);
    QFETCH(QColor, color);
    // All three items are directories, so "." and ".." have to be told apart by name before the
    // general folder shape applies.
    const FileItemPtr item = FileItem::create(QString(), true, QString(), QString(), name, QString(), -1);
    QCOMPARE(getDisplayIconData(*item), shape);
    QCOMPARE(fileIconColor(shape), color);
}

void TestFileTypeDisplay::everyIconIsDrawn()
{
    // Relies on otherFile being the last enumerator and on the values running from 0 without gaps;
    // a shape added after it would not be reached.
    for (int i = 0; i <= int(FileIconShape::otherFile); ++i) {
        const auto shape = FileIconShape(i);
        const QPixmap pixmap = fileIcon(shape).pixmap(24, 24);
        QVERIFY2(!pixmap.isNull(), qPrintable(fileIconResource(shape)));
        // Some pixel carries the shape's colour.
        const QImage image = pixmap.toImage();
        // The search wants one pixel of the exact colour at full opacity, because smoothed edges
        // are blended or partly transparent. QColor drops the alpha of the value it is built from,
        // so alpha is tested separately.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found
                    = QColor(image.pixel(x, y)).rgb() == fileIconColor(shape).rgb() && qAlpha(image.pixel(x, y)) == 255;
        QVERIFY2(found, qPrintable(fileIconResource(shape)));
    }
    const QImage tree = treeFolderIcon().pixmap(20, 20).toImage();
    // The folder icon of the tree has its own yellow, 0xFFC107 rather than the table's 0xFBC02D.
    // One pixel near the middle is enough here, but it must lie inside the drawn folder.
    QCOMPARE(QColor(tree.pixel(10, 12)).rgb(), QColor(0xFFC107).rgb());
}

QTEST_MAIN(TestFileTypeDisplay)
#include "tst_file_type_display.moc"
