#pragma once

#include <QLockFile>

// Port 53682 on this machine is the engine's authorisation listener. Every test, in every test
// run on the machine, that makes an engine listen there or listens there itself holds this
// lock while it does, so that two of them never meet on the port.
class AuthPortLock
{
public:
    static constexpr quint16 kPort = 53682;

    AuthPortLock();
    bool isLocked() const { return m_lock.isLocked(); }

    // Whether anything on this computer answers on the port.
    static bool portListens();

private:
    QLockFile m_lock;
};
