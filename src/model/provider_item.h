#pragma once

#include "util/json.h"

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
    QString Help; // line feeds removed
    std::optional<QString> Groups;
    std::optional<QString> Provider;
    bool Required = false;
    bool IsPassword = false;
    bool Advanced = false;
    QString Type;
    QString DefaultStr;
    QList<Example> Examples;
    QString controller; // the value being entered; starts at DefaultStr

    static Option decode(const Json &object); // throws DecodeError
    // Every field copied; the copy's edit field starts at DefaultStr again.
    static Option copy(const Option &source);

    // Whether the option applies to the chosen provider: a "Provider" list names the
    // providers it applies to, a leading "!" those it does not; none or empty: all.
    // Compared exactly, case and spaces included.
    bool appliesTo(const QString &chosenProvider) const;
};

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
    // to the chosen provider, by Name, with its edit field's text (also when empty).
    Json parameters() const;
};

// The "providers" of a "config/providers" answer. Strict: any option of the wrong shape
// fails the whole catalogue. Throws DecodeError.
QList<ProviderItem> decodeProviders(const QByteArray &answer);
