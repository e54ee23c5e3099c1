#pragma once

#include "util/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// One suggested value of a backend option.
struct Example {
    QString Value;
    QString Help;

    static Example decode(const Json &object); // throws DecodeError
    friend bool operator==(const Example &, const Example &) = default;
};

// One option of a backend, as the engine's catalogue describes it, with the edit field
// (`controller`) in which the wizard enters its value.
struct Option {
    QString Name;
    QString FieldName;
    QString Help; // as the engine wrote it, line breaks included
    std::optional<QString> Groups;
    std::optional<QString> Provider;
    bool Required = false;
    bool IsPassword = false;
    std::optional<bool> Sensitive; // newer engines mark tokens and keys with it
    bool Advanced = false;
    QString Type;
    QString DefaultStr;
    QList<Example> Examples;
    QString controller; // the value being entered; starts at DefaultStr
    // The text the field began with: DefaultStr, or the stored value of the remote being
    // edited (empty for a secret, whose field starts empty). Only a text that differs
    // from it is sent, so a displayed default is never written in the engine's place.
    QString startText;
    // The remote being edited has a stored value of this secret option that the field does
    // not show: while the field stays empty the stored value is kept and nothing is sent.
    bool keepsStoredValue = false;

    static Option decode(const Json &object); // throws DecodeError
    // Every field copied; the copy's edit field starts at DefaultStr again.
    static Option copy(const Option &source);

    // Whether the option applies to the chosen provider (shouldShowOption of its Provider).
    bool appliesTo(const QString &chosenProvider) const;
    // A password, a value the engine marks sensitive, or a text whose name says it is a
    // secret (token, key, secret, …: engines before 1.64 mark few options at all): the
    // stored value ("config/get" answers it only obscured, which is reversible) is never
    // shown, and the field is not echoed.
    bool isSecret() const;
    // Empty for the completeness rules: a kept stored value counts as a value.
    bool hasValue() const { return !controller.isEmpty() || keepsStoredValue; }
};

// Whether an option with this "Provider" field applies to the provider value: a list
// separated by "," names the providers it applies to, a leading "!" those it does not;
// absent or empty: all. Parts are compared whole, case and spaces included.
bool shouldShowOption(const std::optional<QString> &providerField, const QString &providerValue);

// An engine help text as it reads in a column of any width. The engine wraps its help at
// about 80 characters and marks paragraphs with an empty line and list items with a
// leading "-": paragraphs, list items and indented lines keep their own lines, and a break
// that only wrapped a sentence becomes a space.
QString helpForDisplay(const QString &help);

// One backend of the engine's catalogue ("config/providers").
struct ProviderItem {
    QString Name;
    QString Description;
    QString Prefix;
    QList<Option> Options;

    // The "s3" backend's "provider" option is made required, so the wizard demands it.
    static ProviderItem decode(const Json &object); // throws DecodeError
    static ProviderItem copy(const ProviderItem &source);

    // The text in the edit field of the option named "provider", or "".
    QString chosenProvider() const;
    // The "parameters" of "config/create" and "config/update": every option that applies
    // to the chosen provider and whose edit field the user changed from its start text, by
    // Name, with the field's text as entered (also when emptied). A default is left to the
    // engine: the text it shows for one can be rounded ("4.656Gi" for 4999610368). An
    // empty secret is left out: the engine keeps the stored one, or stores none (it would
    // store an empty text obscured, which reads as a saved password).
    Json parameters() const;
};

// The "providers" of a "config/providers" answer. Strict: any option of the wrong shape
// fails the whole catalogue. Throws DecodeError.
QList<ProviderItem> decodeProviders(const QByteArray &answer);
