/*
 * Converts one usage answer between JSON, a record of three byte counts and a printable text;
 * decode() turns an absent count into -1, and toJson() writes that -1 out as a number instead of
 * dropping the key.
 */
#include "model/remote_about.h"

#include "util/json.h"
#include "util/record_text.h"

RemoteAbout RemoteAbout::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("RemoteAbout"));
    (void)json::optStrictInteger(o, "total");
    RemoteAbout about;
    about.free = json::optStrictInteger(o, "free").value_or(-1);
    about.other = json::optStrictInteger(o, "other").value_or(-1);
    about.used = json::optStrictInteger(o, "used").value_or(-1);
    return about;
}

Json RemoteAbout::toJson() const
{
    return Json { { "free", free }, { "other", other }, { "used", used } };
}

QString RemoteAbout::toString() const
{
    return RecordText(QStringLiteral("RemoteAbout")).add("free", free).add("other", other).add("used", used).text();
}
