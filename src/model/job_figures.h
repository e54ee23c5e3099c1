#pragma once

#include "model/stats_item.h"
#include "model/transferring_item.h"

#include <QList>

// What one engine job did, read from the answers of "core/stats" for its group over the
// job's run, the same for a saved run and an explorer job.
//
// A total that steps back means nothing: the engine counts a file in flight, then counts
// it again, so its totals go back and forth during a normal run. A group's age does not go
// back while the group lives. The engine keeps at most --max-stats-groups groups (its own
// limit, which an engine elsewhere sets as it likes) and drops the oldest while its job
// runs; the job's next file, or a request for the group, starts it over empty, aged 0,
// while the files that were moving go on being counted where nobody can ask. Each start is
// a new life of the group, and the job's figures are its ended lives' last answers plus the
// present one. The files that were moving when a life ended arrive unseen: the job's success
// says they did; a job that failed counts them as far as they were seen to get.
class JobFigures
{
public:
    // Whether `fresh`, a later answer for the same group than `previous`, is the first of a
    // new life: the group's age went back, or, from an engine that gives no age, a counter.
    static bool startedOver(const StatsItem &previous, const StatsItem &fresh);

    // Takes the group's next answer; an empty one (a failed request) changes nothing. A
    // byte total above what the answer's own files add up to, with nothing queued, is kept
    // to that sum; one below the sizes of its files in flight is raised to them. Returns
    // whether it began a new life.
    bool take(const StatsItem &answer);
    bool answered() const { return m_answered; }
    // How many lives ended before the present one.
    int endedLives() const { return m_endedLives; }

    // The job's figures while it runs: what it did so far (the files of ended lives as far
    // as they were seen), what it plans, and the files in transfer, those lost with an ended
    // life among them as last seen. Empty before the first answer.
    StatsItem shown() const;
    // The job's figures once it has ended, `succeeded` or not.
    StatsItem atEnd(bool succeeded) const;
    // The files that were moving when a life ended and that no later life lists.
    QList<TransferringItem> lostInFlight() const;

private:
    // Adds the life whose last answer is `last` to the ended lives.
    void endLife(const StatsItem &last);

    StatsItem m_ended; // the ended lives' counters added up; totals as done plus in flight
    QList<TransferringItem> m_inFlight; // moving when their life ended
    StatsItem m_present;
    bool m_answered = false;
    int m_endedLives = 0;
};
