#pragma once

#include <QImage>
#include <QString>

#include <optional>

// One configured remote of the engine, or one local root ("/", "C:/"). Only the name,
// backend type and provider of a remote's configuration enter it; the rest of the
// configuration holds credentials and is never kept.
struct RemoteItem {
    QString remoteName;
    QString type;
    bool isLocal = false;
    QString path;
    std::optional<QString> provider;
    std::optional<QString> displayName; // set by the explorer when the item roots a tab

    RemoteItem() = default;
    RemoteItem(QString remoteName, QString type, bool isLocal = false, QString path = QString(),
        std::optional<QString> provider = std::nullopt);

    // The resource path of the item's icon (":/assets/images/remote_icons/….svg"), or the
    // empty text when the backend type is unknown.
    QString iconAsset() const;
    // The icon as a square image of `size` pixels, the asset scaled to fit inside; none
    // for an unknown backend type. Rendered on first use and cached per asset and size,
    // so a list of remotes costs nothing until something draws it, and the core runs
    // without a display.
    std::optional<QImage> getIconImage(int size) const;
    // The 30-pixel icon the lists and cards show.
    std::optional<QImage> icon() const { return getIconImage(30); }

    QString toString() const;

    friend bool operator==(const RemoteItem &a, const RemoteItem &b)
    {
        return a.remoteName == b.remoteName && a.type == b.type;
    }
};

size_t qHash(const RemoteItem &item, size_t seed = 0);
