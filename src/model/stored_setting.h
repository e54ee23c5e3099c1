#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// Reads one value of the preference store and checks it before anyone uses it. A value of
// the wrong kind or out of range (a hand-edited file, another program's write) counts as
// absent, so the reader takes the key's default; the log names the key and the value.
namespace storedSetting
{

// "true" or "false", in any case.
std::optional<bool> readBool(QSettings &preferences, const QString &key);
// A decimal integer from `min` to `max`.
std::optional<qint64> readInteger(QSettings &preferences, const QString &key, qint64 min, qint64 max);
// Any single text; a list (an INI value with unquoted commas) is not one.
std::optional<QString> readText(QSettings &preferences, const QString &key);
// A text that is not empty.
std::optional<QString> readNonEmptyText(QSettings &preferences, const QString &key);
// One of `names`, compared ignoring case; the answer is the name as `names` spells it.
std::optional<QString> readChoice(QSettings &preferences, const QString &key, const QStringList &names);

} // namespace storedSetting
