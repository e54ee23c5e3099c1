#include "util/redact.h"

#include <QRegularExpression>
#include <QUrl>

namespace redact
{

QString address(const QString &address)
{
    QUrl url(address);
    if (!url.isValid() || (url.userName().isEmpty() && url.password().isEmpty()))
        return address;
    url.setUserInfo(QString());
    return url.toString();
}

QString text(const QString &text)
{
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"));
    QString out = text;
    return out.replace(userInfo, QStringLiteral("\\1"));
}

bool isSecretKey(const QString &key)
{
    static const QRegularExpression secret(
        QStringLiteral("pass|secret|token|key|credential|auth"), QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

Json json(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(QString::fromStdString(it.key())) && !it->is_object() ? Json("***") : json(*it);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &item : value)
            out.push_back(json(item));
        return out;
    }
    return value;
}

} // namespace redact
