#pragma once

#include "controller/provider/engine_state_notifier.h"
#include "model/connection_info.h"

#include <QWidget>

#include <optional>

class QLabel;

// The page's bottom line: the application's version at the left, the engine the window talks
// to at the right. The connection text follows the selected connection and the language; while
// the job watcher gets no answer from the engine it says so instead.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // "Connected to rclone <version> (<address>, <os>)"; empty without a connection.
    static QString connectionText(const std::optional<ConnectionInfo> &connection);
    // What the embedded engine is doing, while that matters more than the connection line:
    // starting, failed, restarting. Empty otherwise, and while an external engine is used.
    static QString engineText(const EngineState &state, const std::optional<ConnectionInfo> &connection);

    QLabel *versionLabel() const { return m_version; }
    QLabel *connectionLabel() const { return m_connection; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_version;
    QLabel *m_connection;
};
