#pragma once

#include "model/remote_about.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What a remote card draws of a storage-usage answer: the figure lines and the sections of
// its pie chart.

enum class UsageKind { used, free, other };

// The card's colour of each value.
QColor usageColor(UsageKind kind);

// One figure line: a reported value with its byte count.
struct UsageFigure {
    UsageKind kind;
    qint64 bytes;
    friend bool operator==(const UsageFigure &, const UsageFigure &) = default;
};

// One section of the pie: the value's share of used + free in percent, and its title with
// one decimal ("57.3%").
struct UsageSection {
    UsageKind kind;
    double percent;
    QString title;
    friend bool operator==(const UsageSection &, const UsageSection &) = default;
};

struct UsagePie {
    QList<UsageSection> sections; // a section of exactly 0 is left out
    int gap = 2; // between sections; 3 when Other is shown
};

// Used, free and other in that order, each only when reported (not -1).
QList<UsageFigure> usageFigures(const RemoteAbout &about);

// The sections, shares of used + free: Used, Free and, when reported, Other (so that with
// Other they add up to more than 100). Only an answer that reports both used and free, with
// a sum above 0, has a pie; for any other the card shows the figure lines alone.
std::optional<UsagePie> usagePie(const RemoteAbout &about);
