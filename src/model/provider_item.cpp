/*
 * Decodes the engine's list of providers with their options and turns edited options back into
 * parameters. decodeProviders builds each ProviderItem, whose decode builds its options and their
 * examples. An option holds its edit text in `controller` beside `startText`, and parameters sends
 * just what differs between the two. The text of the option named "provider" decides through
 * shouldShowOption which options count.
 */
#include "model/provider_item.h"

#include "util/json.h"
#include "util/redact.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// An absent or null list is an empty one (the engine writes "Examples": null).
template <typename T> QList<T> decodeList(const Json &object, const char *key)
{
    QList<T> out;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw DecodeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of '%2'")
                              .arg(json::typeName(*it), QString::fromUtf8(key)));
    out.reserve(qsizetype(it->size()));
    for (const Json &element : *it)
        out.append(T::decode(element));
    return out;
}

} // namespace

Example Example::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("Example"));
    return Example { json::text(o, "Value"), json::text(o, "Help") };
}

Option Option::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("Option"));
    Option option;
    option.Name = json::text(o, "Name");
    option.FieldName = json::optText(o, "FieldName").value_or(QString());
    option.Help = json::text(o, "Help");
    option.Groups = json::optText(o, "Groups");
    option.Provider = json::optText(o, "Provider");
    option.Required = json::boolean(o, "Required");
    option.IsPassword = json::boolean(o, "IsPassword");
    option.Sensitive = json::optBool(o, "Sensitive");
    option.Advanced = json::boolean(o, "Advanced");
    option.Type = json::text(o, "Type");
    option.DefaultStr = json::optText(o, "DefaultStr").value_or(QString());
    option.Examples = decodeList<Example>(o, "Examples");
    // Both texts start equal, so an option nobody edits is left out by parameters.
    option.controller = option.DefaultStr;
    option.startText = option.DefaultStr;
    return option;
}

Option Option::copy(const Option &source)
{
    Option option = source;
    // Edits in the source are dropped; the copy starts from the default, as after decode.
    option.controller = source.DefaultStr;
    option.startText = source.DefaultStr;
    option.keepsStoredValue = false;
    return option;
}

// The field is a comma-separated list, negated as a whole by a leading "!". "A,B" shows the option
// for A or B, "!A,B" for all but these two. While no provider is chosen, "A,B" hides the option
// and "!A,B" shows it. Names must match whole and in case.
bool shouldShowOption(const std::optional<QString> &providerField, const QString &providerValue)
{
    if (!providerField || providerField->isEmpty())
        return true;
    if (providerField->startsWith(QLatin1Char('!')))
        return !providerField->mid(1).split(QLatin1Char(',')).contains(providerValue);
    return providerField->split(QLatin1Char(',')).contains(providerValue);
}

namespace
{

// A line that starts something of its own: a list item, a numbered step, an indented
// (preformatted) line or a table row.
bool startsOwnLine(const QString &line)
{
    // After a number the space is required, so "1. step" matches and "1.5 GB" does not; after a
    // bullet sign it is optional, so "-1" matches too.
    static const QRegularExpression start(QStringLiteral("^(\\s|[-*+|]\\s?|\\d+[.)]\\s)"));
    return start.match(line).hasMatch();
}

} // namespace

// Joins wrapped lines with a space, but keeps a break beside an empty line or one that
// startsOwnLine accepts. The lines "Modes:", "- off" and "- full" stay three, while "Leave blank"
// and "for none." become one.
QString helpForDisplay(const QString &help)
{
    const QStringList lines = help.trimmed().split(QLatin1Char('\n'));
    QString shown;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed().isEmpty() ? QString() : lines[i];
        if (i > 0) {
            const QString previous = lines[i - 1].trimmed();
            if (line.isEmpty() || previous.isEmpty() || startsOwnLine(line) || startsOwnLine(lines[i - 1]))
                shown += QLatin1Char('\n');
            else
                shown += QLatin1Char(' ');
        }
        shown += line.isEmpty() ? line : (startsOwnLine(line) ? line : line.trimmed());
    }
    return shown;
}

// IsPassword or Sensitive settles it for an option of any type; the name is asked only when
// neither is set.
bool Option::isSecret() const
{
    if (IsPassword || Sensitive.value_or(false))
        return true;
    // A flag or a number ("env_auth", "auth_version") holds no secret, whatever its name;
    // a list of headers ("CommaSepList") holds an "Authorization" value.
    const bool text = Type.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0
        || Type.compare(QLatin1String("CommaSepList"), Qt::CaseInsensitive) == 0;
    return text && redact::isSecretKey(Name);
}

bool Option::appliesTo(const QString &chosenProvider) const
{
    return shouldShowOption(Provider, chosenProvider);
}

ProviderItem ProviderItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("ProviderItem"));
    ProviderItem item;
    item.Name = json::text(o, "Name");
    item.Description = json::text(o, "Description");
    item.Prefix = json::optText(o, "Prefix").value_or(QString());
    item.Options = decodeList<Option>(o, "Options");
    // In s3 the provider choice filters the other options, so it is made required and its groups
    // are cleared.
    if (item.Name == QLatin1String("s3")) {
        for (Option &option : item.Options) {
            if (option.Name == QLatin1String("provider")) {
                option.Required = true;
                option.Groups.reset();
            }
        }
    }
    return item;
}

ProviderItem ProviderItem::copy(const ProviderItem &source)
{
    ProviderItem item;
    item.Name = source.Name;
    item.Description = source.Description;
    item.Prefix = source.Prefix;
    item.Options.reserve(source.Options.size());
    for (const Option &option : source.Options)
        item.Options.append(Option::copy(option));
    return item;
}

QString ProviderItem::chosenProvider() const
{
    for (const Option &option : Options)
        if (option.Name == QLatin1String("provider"))
            return option.controller;
    return QString();
}

Json ProviderItem::parameters() const
{
    // Read once before the loop, so the filter is the same for each option, wherever "provider"
    // stands in the list.
    const QString chosen = chosenProvider();
    Json out = Json::object();
    // An option is sent when it applies, differs from its start text and is not an emptied secret.
    // From the start text "5", an edit to "8" is sent and "5" is not; a plain option that was
    // emptied is sent as an empty string. When several options with the same Name pass, the last
    // one wins.
    for (const Option &option : Options)
        if (option.appliesTo(chosen) && option.controller != option.startText
            && !(option.isSecret() && option.controller.isEmpty()))
            out[option.Name.toStdString()] = option.controller.toStdString();
    return out;
}

QList<ProviderItem> decodeProviders(const QByteArray &answer)
{
    const Json body = json::parse(answer);
    json::requireObject(body, QStringLiteral("config/providers"));
    const auto it = body.find("providers");
    // Unlike in decodeList, a missing or null list is an error here, so a wrong answer is not
    // taken for an engine without providers.
    if (it == body.end() || it->is_null())
        throw DecodeError(QStringLiteral("required key 'providers' is missing or null"));
    if (!it->is_array())
        throw DecodeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'providers'")
                              .arg(json::typeName(*it)));
    QList<ProviderItem> out;
    out.reserve(qsizetype(it->size()));
    for (const Json &element : *it)
        out.append(ProviderItem::decode(element));
    return out;
}
