#pragma once

#include "util/json_fwd.h"

#include <QString>

// Log lines never carry credentials. These helpers make a value safe to log.
namespace redact
{

// An address without any user name or password inside it ("http://u:p@h" → "http://h").
QString address(const QString &address);
// Text with every "scheme://user:password@" inside it cut to "scheme://".
QString text(const QString &text);
// True for a key that names a secret: password, pass, secret, token, key, credential…,
// and the secrets of other names ("sas_url", "headers"); a path or address ("key_file",
// "auth_url") is none.
bool isSecretKey(const QString &key);
// A copy with the value of every secret-named key, at any depth, replaced by "***".
Json json(const Json &value);

} // namespace redact
