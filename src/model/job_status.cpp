/*
 * Converts a job's state between JSON and JobStatus, and gives it a text form and a hash. decode
 * throws on input of the wrong shape, while fromJson wraps it for callers that prefer an empty
 * result and a message. Optional fields that are unset are written as null by toJson.
 */
#include "model/job_status.h"

#include "util/json.h"
#include "util/record_text.h"

#include <QHashFunctions>

JobStatus JobStatus::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("JobStatus"));
    JobStatus s;
    s.id = json::integer(o, "id");
    s.startTime = json::optText(o, "startTime");
    s.endTime = json::optText(o, "endTime");
    s.finished = json::optBool(o, "finished");
    s.success = json::optBool(o, "success");
    s.error = json::optText(o, "error");
    s.group = json::optText(o, "group");
    s.duration = json::optDouble(o, "duration");
    // A missing key and an explicit null both leave output unset; anything else must be an object.
    if (auto it = o.find("output"); it != o.end() && !it->is_null()) {
        json::requireObject(*it, QStringLiteral("output"));
        s.output = *it;
    }
    return s;
}

std::optional<JobStatus> JobStatus::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        // The caller may pass no error pointer, and then learns of the failure from the empty
        // result alone.
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

Json JobStatus::toJson() const
{
    Json o = Json::object();
    o["id"] = id;
    o["startTime"] = json::orNull(startTime);
    o["endTime"] = json::orNull(endTime);
    o["finished"] = json::orNull(finished);
    o["success"] = json::orNull(success);
    o["error"] = json::orNull(error);
    o["group"] = json::orNull(group);
    o["duration"] = json::orNull(duration);
    o["output"] = output ? *output : Json();
    return o;
}

QString JobStatus::toString() const
{
    return RecordText(QStringLiteral("JobStatus"))
        .add("id", id)
        .add("startTime", startTime)
        .add("endTime", endTime)
        .add("finished", finished)
        .add("success", success)
        .add("error", error)
        .add("group", group)
        .add("duration", duration)
        .addRaw("output", output ? RecordText::value(*output) : RecordText::null())
        .text();
}

size_t qHash(const JobStatus &s, size_t seed)
{
    // Hashing the text form covers the fields toString() lists, so a new field needs adding there
    // to count in the hash.
    return qHashMulti(seed, QStringLiteral("JobStatus"), s.toString());
}
