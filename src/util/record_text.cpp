/*
 * Turns doubles and JSON values into record text; value() calls itself for the elements of arrays
 * and objects.
 */
#include "util/record_text.h"

#include "util/json.h"

#include <cmath>

QString RecordText::number(double v)
{
    // Whole values below 1e15 in size get one decimal, 5 as "5.0". The rest get 17 significant
    // digits, enough to tell any two finite doubles apart: 0.1 becomes "0.10000000000000001".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'g', 17);
}

QString RecordText::value(const Json &v)
{
    if (v.is_null())
        return null();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return flag(v.get<bool>());
    if (v.is_number_float())
        return number(v.get<double>());
    // Floats have returned above, so dump() writes an integer here, unsigned ones beyond the
    // qint64 range included.
    if (v.is_number())
        return QString::fromStdString(v.dump());
    QStringList parts;
    if (v.is_array()) {
        for (const auto &item : v)
            parts.append(value(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    for (auto it = v.begin(); it != v.end(); ++it)
        parts.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + value(*it));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
