/*
 * Turns a remote's storage answer into what its card draws: a colour for each kind of value, the
 * list of reported figures and the shares of the pie.
 */
#include "model/usage_sections.h"

QColor usageColor(UsageKind kind)
{
    switch (kind) {
    case UsageKind::used: return QColor::fromRgba(0xFF80B9E2);
    case UsageKind::free: return QColor::fromRgba(0xFFACACAC);
    case UsageKind::other: break;
    }
    return QColor::fromRgba(0xFFAFCF3C);
}

QList<UsageFigure> usageFigures(const RemoteAbout &about)
{
    QList<UsageFigure> out;
    if (about.used != -1)
        out.append({ UsageKind::used, about.used });
    if (about.free != -1)
        out.append({ UsageKind::free, about.free });
    if (about.other != -1)
        out.append({ UsageKind::other, about.other });
    return out;
}

std::optional<UsagePie> usagePie(const RemoteAbout &about)
{
    if (about.used < 0 || about.free < 0)
        return std::nullopt;
    // Added as doubles, so two very large byte counts can't overflow qint64.
    const double sum = double(about.used) + double(about.free);
    if (sum <= 0)
        return std::nullopt;
    UsagePie pie;
    const auto add = [&pie, sum](UsageKind kind, qint64 value) {
        if (value == 0)
            return;
        // With used 60, free 20 and other 20 the sum is 80, which gives 75.0%, 25.0% and 25.0%.
        const double percent = double(value) / sum * 100.0;
        pie.sections.append({ kind, percent, QString::number(percent, 'f', 1) + QLatin1Char('%') });
    };
    add(UsageKind::used, about.used);
    add(UsageKind::free, about.free);
    if (about.other != -1) {
        add(UsageKind::other, about.other);
        // Widened even when other is 0 and add() made no section for it.
        pie.gap = 3;
    }
    return pie;
}
