#include "util/redact.h"

#include "util/json.h"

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
    // Secrets whose names don't say so: an Azure shared-access address carries its
    // signature ("sig="), and HTTP headers are where an "Authorization" value goes.
    static const QRegularExpression unnamedSecret(
        QStringLiteral("^(sas_url|headers)$"), QRegularExpression::CaseInsensitiveOption);
    if (unnamedSecret.match(key).hasMatch())
        return true;
    // A file's path or a service's address is no secret ("key_file", "token_url"): the user
    // must see which key file or which address is set.
    static const QRegularExpression pathOrAddress(
        QStringLiteral("_(file|url)$"), QRegularExpression::CaseInsensitiveOption);
    if (pathOrAddress.match(key).hasMatch())
        return false;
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
