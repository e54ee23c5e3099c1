/*
 * Turns raw QSettings values into checked ones. The public readers hand their key to `single`,
 * which fetches the variant and turns away lists, maps and values with no text form, then test the
 * text themselves where they have a rule of their own. A refused value is logged once, by
 * whichever step refused it, and comes back as nullopt; an absent key gives nullopt with no log
 * line.
 */
#include "model/stored_setting.h"

#include "util/app_log.h"

#include <QMetaType>
#include <QVariant>

namespace storedSetting
{

namespace
{

void logInvalid(const QString &key, const QVariant &value)
{
    QString shown = value.canConvert<QString>() ? value.toString() : QStringLiteral("(%1)").arg(value.typeName());
    // toString() on a list gives text only when it has one element, so the elements are joined for
    // the log.
    if (value.typeId() == QMetaType::QStringList)
        shown = value.toStringList().join(QLatin1Char(','));
    // A garbage value may be long or hold control characters: the log shows a tame piece of it.
    shown = shown.left(80);
    for (QChar &c : shown)
        if (!c.isPrint())
            c = QLatin1Char('?');
    // The two-argument arg() fills both places in one pass, so a "%1" inside the stored value
    // stays as it is.
    appLogWarning(
        QStringLiteral("The stored setting %1 holds \"%2\", which is not valid; its default is used").arg(key, shown));
}

// Fills `raw` even when it refuses the value, so that a caller whose own check fails can log what
// was stored.
std::optional<QString> single(QSettings &preferences, const QString &key, QVariant *raw)
{
    *raw = preferences.value(key);
    if (!raw->isValid())
        return std::nullopt;
    const int type = raw->typeId();
    // Lists are named explicitly because a QStringList counts as convertible to QString.
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList || type == QMetaType::QVariantMap
        || !raw->canConvert<QString>()) {
        logInvalid(key, *raw);
        return std::nullopt;
    }
    return raw->toString();
}

} // namespace

std::optional<bool> readBool(QSettings &preferences, const QString &key)
{
    QVariant raw;
    const std::optional<QString> text = single(preferences, key, &raw);
    if (!text)
        return std::nullopt;
    if (text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    logInvalid(key, raw);
    return std::nullopt;
}

std::optional<qint64> readInteger(QSettings &preferences, const QString &key, qint64 min, qint64 max)
{
    QVariant raw;
    const std::optional<QString> text = single(preferences, key, &raw);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are accepted, while an empty text or one too large for 64 bits
    // clears `ok`.
    const qint64 n = text->trimmed().toLongLong(&ok);
    if (ok && n >= min && n <= max)
        return n;
    logInvalid(key, raw);
    return std::nullopt;
}

std::optional<QString> readText(QSettings &preferences, const QString &key)
{
    QVariant raw;
    return single(preferences, key, &raw);
}

std::optional<QString> readNonEmptyText(QSettings &preferences, const QString &key)
{
    QVariant raw;
    std::optional<QString> text = single(preferences, key, &raw);
    if (text && text->isEmpty()) {
        logInvalid(key, raw);
        return std::nullopt;
    }
    return text;
}

std::optional<QString> readChoice(QSettings &preferences, const QString &key, const QStringList &names)
{
    QVariant raw;
    const std::optional<QString> text = single(preferences, key, &raw);
    if (!text)
        return std::nullopt;
    for (const QString &name : names)
        if (name.compare(*text, Qt::CaseInsensitive) == 0)
            return name;
    logInvalid(key, raw);
    return std::nullopt;
}

} // namespace storedSetting
