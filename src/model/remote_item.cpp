/*
 * Maps a remote to the resource path of an SVG icon and renders that icon into a square image.
 * iconAsset() looks the backend type up in one constant table and, for two backends, lets a second
 * table keyed by provider override the result. getIconImage() passes the path to render() and
 * keeps the outcome in a process-wide cache guarded by a mutex. Equality and hashing ignore the
 * path and the provider, although the provider can change the icon.
 */
#include "model/remote_item.h"

#include <QHash>
#include <QHashFunctions>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

namespace
{

// Keyed by the lower-cased backend type.
const QHash<QString, QString> &typeTable()
{
    // The values are file names without the extension, and Qt resource paths are case-sensitive,
    // so each must match its asset exactly. Several keys may share one icon: "s3" and "tardigrade"
    // both give "S3".
    static const QHash<QString, QString> table {
        { "alias", "Alias" },
        { "azureblob", "AzureBlob" },
        { "azurefiles", "AzureFile" },
        { "b2", "b2" },
        { "box", "Box" },
        { "cache", "Cache" },
        { "chunker", "chunker" },
        { "combine", "Combine" },
        { "compress", "Compress" },
        { "crypt", "crypt" },
        { "drive", "GoogleDrive" },
        { "dropbox", "Dropbox" },
        { "filefabric", "filefabric" },
        { "fichier", "1Fichier" },
        { "ftp", "FTP" },
        { "google cloud storage", "GoogleStorage" },
        { "google photos", "GooglePhotos" },
        { "hasher", "Hasher" },
        { "hdfs", "hdfs" },
        { "hidrive", "HiDrive" },
        { "http", "HTTP" },
        { "imagekit", "imagekit" },
        { "internetarchive", "InternetArchive" },
        { "jottacloud", "Jottacloud" },
        { "koofr", "Koofr" },
        { "linkbox", "Linkbox" },
        { "local", "local" },
        { "mailru", "Mailru" },
        { "mega", "MEGA" },
        { "memory", "memory" },
        { "netstorage", "netstorage" },
        { "onedrive", "OneDrive" },
        { "opendrive", "OpenDrive" },
        { "oracleobjectstorage", "oracleobjectstorage" },
        { "pcloud", "pCloud" },
        { "pikpak", "PikPak" },
        { "premiumizeme", "premiumize" },
        { "protondrive", "protondrive" },
        { "putio", "putio" },
        { "qingstor", "qingstor" },
        { "quatrix", "Quatrix" },
        { "s3", "S3" },
        { "seafile", "Seafile" },
        { "sftp", "SFTP" },
        { "sharefile", "Citrix" },
        { "sia", "Sia" },
        { "smb", "SMB" },
        { "storj", "Storj" },
        { "sugarsync", "sugar" },
        { "swift", "Swift" },
        { "tardigrade", "S3" },
        { "ulozto", "ulozto" },
        { "union", "union" },
        { "uptobox", "uptobox" },
        { "webdav", "WebDAV" },
        { "yandex", "Yandex_Disk" },
        { "zoho", "Zoho" },
    };
    return table;
}

// Keyed by the provider exactly as configured (case included).
const QHash<QString, QString> &providerTable()
{
    // Consulted only for the backends iconAsset() singles out; a provider absent here keeps the
    // icon of its backend type.
    static const QHash<QString, QString> table {
        { "AWS", "AWS" },
        { "Alibaba", "Alibaba" },
        { "ArvanCloud", "arvancloud" },
        { "Ceph", "Ceph" },
        { "ChinaMobile", "ChinaMobile" },
        { "Cloudflare", "cloudflare" },
        { "DigitalOcean", "DigitalOcean" },
        { "Digistorage", "Koofr" },
        { "Dreamhost", "Dreamhost" },
        { "GCS", "googleStorage" },
        { "HuaweiOBS", "Huawei" },
        { "IBMCOS", "ibmcos" },
        { "IDrive", "idrive" },
        { "IONOS", "IONOS" },
        { "KOFR", "Koofr" },
        { "Leviia", "Leviia" },
        { "Liara", "Liara" },
        { "Linode", "Linode" },
        { "LyveCloud", "Seagate" },
        { "Magalu", "Magalu" },
        { "Minio", "MINIO" },
        { "Netease", "Netease" },
        { "Petabox", "Petabox" },
        { "Qiniu", "Kodo" },
        { "RackCorp", "RackCorp" },
        { "Rclone", "Rclone" },
        { "Scaleway", "Scaleway" },
        { "SeaweedFS", "SeaweedFS" },
        { "StackPath", "StackPath" },
        { "Storj", "Storj" },
        { "Synology", "Synology" },
        { "TencentCOS", "Tencent" },
        { "Wasabi", "Wasabi" },
    };
    return table;
}

QString assetPath(const QString &file)
{
    return QStringLiteral(":/assets/images/remote_icons/") + file + QStringLiteral(".svg");
}

QImage render(const QString &asset, int size)
{
    QImageReader reader(asset);
    // An asset whose size can't be read is treated as a square, so the scaling below has a valid
    // ratio to work with.
    QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        natural = QSize(size, size);
    // A 200x100 drawing at size 30 becomes 30x15 and is later placed at y = (30 - 15) / 2 = 7,
    // leaving transparent bands above and below.
    const QSize fitted = natural.scaled(size, size, Qt::KeepAspectRatio);
    // Set before read(), so that a vector asset is drawn at the target size and not scaled from
    // pixels afterwards.
    reader.setScaledSize(fitted);
    const QImage drawn = reader.read();
    if (drawn.isNull())
        return QImage();
    if (fitted == QSize(size, size))
        return drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the bands around the drawing must be cleared
    // first.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((size - fitted.width()) / 2, (size - fitted.height()) / 2, drawn);
    return square;
}

} // namespace

RemoteItem::RemoteItem(
    QString remoteName_, QString type_, bool isLocal_, QString path_, std::optional<QString> provider_)
    : remoteName(std::move(remoteName_))
    , type(std::move(type_))
    , isLocal(isLocal_)
    , path(std::move(path_))
    , provider(std::move(provider_))
{
}

QString RemoteItem::iconAsset() const
{
    // Local roots skip the type lookup, so their icon doesn't depend on what type holds.
    if (remoteName == QLatin1String("/") || remoteName.isEmpty() || isLocal)
        return assetPath(typeTable().value(QStringLiteral("local")));
    const QString key = type.toLower();
    const auto it = typeTable().constFind(key);
    if (it == typeTable().cend())
        return QString();
    // With type "S3" and provider "Wasabi" the result ends in "Wasabi.svg"; with "wasabi" the
    // provider lookup, which minds case, finds nothing and "S3.svg" remains.
    if ((key == QLatin1String("s3") || key == QLatin1String("koofr")) && provider) {
        const auto byProvider = providerTable().constFind(*provider);
        if (byProvider != providerTable().cend())
            return assetPath(*byProvider);
    }
    return assetPath(*it);
}

std::optional<QImage> RemoteItem::getIconImage(int size) const
{
    const QString asset = iconAsset();
    if (asset.isEmpty() || size <= 0)
        return std::nullopt;
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QString key = asset + QLatin1Char('@') + QString::number(size);
    // Held through render(), so two threads asking for the same icon don't both draw it, and until
    // the result is copied, since another insert could move the entries.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    if (it == cache.cend())
        it = cache.insert(key, render(asset, size));
    // A failed rendering is cached as a null image too, so it isn't tried again for this asset and
    // size.
    if (it->isNull())
        return std::nullopt;
    return *it;
}

QString RemoteItem::toString() const
{
    return QStringLiteral("RemoteItem: ") + remoteName + QStringLiteral(" (") + type + QLatin1Char(')');
}

size_t qHash(const RemoteItem &item, size_t seed)
{
    // Must use the same fields as operator==, or equal items could get different hashes and be
    // missed in a lookup.
    return qHashMulti(seed, item.remoteName, item.type);
}
