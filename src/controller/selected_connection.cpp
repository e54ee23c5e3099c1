/*
 * Holds one selection object that is never destroyed and signals each replacement, even by an
 * equal value.
 */
#include "controller/selected_connection.h"

SelectedConnection &SelectedConnection::instance()
{
    static SelectedConnection *holder = new SelectedConnection;
    return *holder;
}

void SelectedConnection::set(std::optional<ConnectionInfo> connection)
{
    m_value = std::move(connection);
    Q_EMIT changed();
}
