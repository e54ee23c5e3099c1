#include "model/sync_options.h"

#include "model/sync_job_config.h"

namespace
{

// The limit's text in the engine's form, when it applies; `form` gives nullopt for a text
// the engine would refuse.
template <typename Form>
void toEngineForm(SyncOptions::Limit &limit, Form form, SyncJobConfigError::Kind kind, const char *refusal)
{
    if (!limit.enabled)
        return;
    const std::optional<QString> engine = form(limit.text);
    if (!engine)
        throw SyncJobConfigError(kind, QString::fromLatin1(refusal).arg(limit.text), limit.text);
    limit.text = *engine;
}

std::optional<QString> depthForm(const QString &typed)
{
    const std::optional<qint64> depth = engineDepth(typed);
    return depth ? std::optional<QString>(QString::number(*depth)) : std::nullopt;
}

} // namespace

SyncOptions SyncOptions::withEngineLimits() const
{
    using Kind = SyncJobConfigError::Kind;
    SyncOptions out = *this;
    // Every engine takes whole hours, minutes and seconds; 1.60 refuses "1d12h".
    toEngineForm(out.maxAge, engineDuration, Kind::invalidMaxAge, "the maximum age '%1' is no duration");
    toEngineForm(out.maxSize, engineSize, Kind::invalidMaxSize, "the maximum size '%1' is no number of megabytes");
    toEngineForm(out.maxDepth, depthForm, Kind::invalidMaxDepth, "the maximum depth '%1' is no whole number");
    return out;
}
