#pragma once

#include "model/alert_state.h"

#include <QObject>

// Holder of the global alert: background work raises a notice without a window of its own,
// and the main page shows it and clears it. A second notice before the first is shown
// replaces it.
class AlertNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    AlertState value() const { return m_value; }
    void showAlert(const QString &message, std::optional<AlertOffer> offer = std::nullopt);
    void clearAlert();

Q_SIGNALS:
    void changed();

private:
    void replace(AlertState next);

    AlertState m_value;
};

// The process's one alert holder, created on first use.
AlertNotifier &globalAlertProvider();
