#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Splits a channel socket's bytes into messages: one per line ending in "\n", trimmed.
// A line that grows past kMaxLineLength without its end is an overflow, and the
// connection that sent it is dropped: nobody on the channel sends long texts.
class CommLineReader
{
public:
    static constexpr int kMaxLineLength = 1024;

    // Appends bytes; returns the complete messages. Sets overflow() when a line is too long.
    QStringList feed(const QByteArray &bytes);
    bool overflow() const { return m_overflow; }

private:
    QByteArray m_buffer;
    bool m_overflow = false;
};

// Encodes one message for the channel.
inline QByteArray commLine(const QString &message)
{
    return message.toLatin1() + '\n';
}

// Compares two texts in time that does not depend on where they first differ.
bool constantTimeEquals(const QString &a, const QString &b);
