/*
 * Stores one alert record whole and then signals; showing and clearing share the same replacement
 * step, so clearing also emits changed().
 */
#include "controller/provider/alert_notifier.h"

void AlertNotifier::showAlert(const QString &message, std::optional<AlertOffer> offer)
{
    replace({ message, true, std::move(offer) });
}

void AlertNotifier::clearAlert()
{
    replace({});
}

void AlertNotifier::replace(AlertState next)
{
    m_value = std::move(next);
    Q_EMIT changed();
}

AlertNotifier &globalAlertProvider()
{
    static AlertNotifier *instance = new AlertNotifier;
    return *instance;
}
