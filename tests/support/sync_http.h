#pragma once

#include <QByteArray>
#include <QString>

// A blocking HTTP/1.1 POST over a plain socket, for arranging and checking engine state
// in tests without running the event loop (which would let the code under test move on).
struct SyncHttpReply {
    int status = 0; // 0: no answer
    QByteArray body;
};

SyncHttpReply syncPost(const QString &host, int port, const QString &path, const QByteArray &authorization,
    const QByteArray &body, int timeoutMs = 30000);
