#pragma once

#include <QString>

#include <functional>
#include <optional>

// A follow-up that a notice offers beside its close button ("Run with --force …").
struct AlertOffer {
    QString label;
    std::function<void()> accept;

    // Offers are told apart by their label: a function has no equality.
    friend bool operator==(const AlertOffer &a, const AlertOffer &b) { return a.label == b.label; }
};

// The one global notice waiting to be shown; `message` may carry terminal colour escapes.
struct AlertState {
    QString message;
    bool show = false;
    std::optional<AlertOffer> offer;

    friend bool operator==(const AlertState &, const AlertState &) = default;
};
