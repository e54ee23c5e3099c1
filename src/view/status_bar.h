#pragma once

#include "model/connection_info.h"

#include <QWidget>

#include <optional>

class QLabel;

// The page's bottom line: the application's version at the left, the engine the window talks
// to at the right. The connection text follows the selected connection and the language.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // "Connected to rclone <version> (<address>, <os>)"; empty without a connection.
    static QString connectionText(const std::optional<ConnectionInfo> &connection);

    QLabel *versionLabel() const { return m_version; }
    QLabel *connectionLabel() const { return m_connection; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_version;
    QLabel *m_connection;
};
