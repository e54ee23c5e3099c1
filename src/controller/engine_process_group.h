#pragma once

#include <QtGlobal>

// The processes an engine started on this machine and the children it starts itself: the
// command line's runs of "core/command" (a two-way run among them) are processes of their
// own, which go on alone when the engine ends. Ending the group ends them with it, so no
// run is left going that the user can neither see nor stop. POSIX: the process group of the
// engine's own session (a detached start gives it one); Windows: a job object the engine is
// put in while it lives.
class EngineProcessGroup
{
public:
    EngineProcessGroup() = default;
    EngineProcessGroup(const EngineProcessGroup &) = delete;
    EngineProcessGroup &operator=(const EngineProcessGroup &) = delete;
    ~EngineProcessGroup();

    // Takes the group of the engine `pid` in place of any other, asked while the engine lives. An engine that
    // shares a group with others (this process's, a terminal's) gives none: ending it would
    // end them too.
    void follow(qint64 pid);
    // Whether a group was taken.
    bool known() const { return m_group > 0; }
    // Ends at once every process still in the group and forgets it. Returns whether a group
    // was known: nothing of it is left running then.
    bool end();
    // Lets the group go without ending it (an engine left running on purpose).
    void forget();

private:
    qint64 m_group = 0;
#ifdef Q_OS_WIN
    void *m_job = nullptr;
#endif
};
