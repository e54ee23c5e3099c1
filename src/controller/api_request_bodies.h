#pragma once

#include "util/json.h"

#include <QString>

// The request bodies that several families of engine calls send. They are built outside
// the coroutines: GCC 12 cannot brace-initialise JSON from literals in a coroutine frame.
namespace API
{

inline Json nameBody(const QString &name)
{
    return Json { { "name", name.toStdString() } };
}

inline Json fsBody(const QString &fs)
{
    return Json { { "fs", fs.toStdString() } };
}

inline Json fsBody(const QString &fs, const QString &remote, bool async)
{
    Json body = fsBody(fs);
    body["remote"] = remote.toStdString();
    body["_async"] = async;
    return body;
}

} // namespace API
