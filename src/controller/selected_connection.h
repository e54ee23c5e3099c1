#pragma once

#include "model/connection_info.h"

#include <QObject>

#include <optional>

// The process-wide selected connection. The engine client reads it whenever it rebuilds
// its address and authorization; the connection store is the one writer.
class SelectedConnection : public QObject
{
    Q_OBJECT
public:
    static SelectedConnection &instance();

    std::optional<ConnectionInfo> value() const { return m_value; }
    // Whether a connection is selected and its engine reports this operating system
    // ("windows", "linux", "macos", …). The engine host's OS, never this machine's.
    bool hostOsIs(const QString &os) const { return m_value && m_value->os() == os; }
    // Replaces the selection; listeners learn of it through changed(). The client's
    // address and authorization follow only with API::updateConnectionInfo().
    void set(std::optional<ConnectionInfo> connection);

Q_SIGNALS:
    void changed();

private:
    std::optional<ConnectionInfo> m_value;
};
