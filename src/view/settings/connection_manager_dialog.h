#pragma once

#include "model/connection_info.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class DialogOverlay;
class QVBoxLayout;

// The connection manager: which engine the application talks to, the embedded engine's card
// with Connect and Self Update, and the cards of the external connections with Connect, Edit
// and Delete. Drawn from the connection store, again whenever the store changes. A card is
// the selected one when both its embedded flag and its display name match the selection.
class ConnectionManagerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionManagerDialog(QWidget *parent = nullptr);

    // Opens the manager over the window of `context`; a click beside it closes it. It reloads
    // the stored connections and probes them again, and is drawn again when that is done.
    static DialogOverlay *show(QWidget *context);

    // Whether the card of `connection` stands for the selected connection.
    static bool isSelected(const ConnectionInfo &connection);
    // True while the embedded engine updates itself (the embedded card then shows progress).
    static bool isBusy();

    // Connect on a card: probe, then select on success; on failure the selection stays.
    QCoro::Task<> connectTo(ConnectionInfo connection);
    // Delete on an external card; asks first when the connection has saved jobs.
    QCoro::Task<> deleteConnection(ConnectionInfo connection);
    QCoro::Task<> selfUpdate();
    void editConnection(const ConnectionInfo &connection);
    void newConnection();

    void redraw();

private:
    void openEditor(std::optional<ConnectionInfo> edited);
    QWidget *embeddedCard(const ConnectionInfo &embedded);
    QWidget *externalCard(const ConnectionInfo &connection);
    QWidget *card(bool selected);

    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    bool m_redrawQueued = false;
};
