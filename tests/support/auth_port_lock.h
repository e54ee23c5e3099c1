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

    // Moves the test process, and the engines it starts from then on, into a network
    // namespace of its own with just a loopback, where it may (running as root): there no
    // other test's connection can hold the port by chance as its own end (a kept connection
    // of a parallel test did, for a whole test). Called before any thread starts, from a
    // static initializer; false where the process stays on the machine's network.
    static bool takeOwnNetwork();

private:
    QLockFile m_lock;
};
