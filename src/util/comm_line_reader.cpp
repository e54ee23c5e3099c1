/*
 * Cuts a byte stream into trimmed lines, keeping an unfinished tail for the next call, and
 * compares two texts without stopping at the first difference.
 */
#include "util/comm_line_reader.h"

QStringList CommLineReader::feed(const QByteArray &bytes)
{
    QStringList out;
    if (m_overflow)
        return out;
    m_buffer += bytes;
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        // 1024 bytes before the newline still pass; 1025 set the overflow, after which feed()
        // ignores further bytes.
        if (end > kMaxLineLength) {
            m_overflow = true;
            return out;
        }
        out.append(QString::fromLatin1(m_buffer.left(end)).trimmed());
        m_buffer.remove(0, end + 1);
    }
    if (m_buffer.size() > kMaxLineLength)
        m_overflow = true;
    return out;
}

bool constantTimeEquals(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Unequal lengths count as a difference from the start, since the zero padding below could
    // match real zero bytes.
    unsigned char diff = x.size() == y.size() ? 0 : 1;
    const qsizetype n = qMax(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = i < x.size() ? uchar(x[i]) : 0;
        const unsigned char cy = i < y.size() ? uchar(y[i]) : 0;
        diff |= cx ^ cy;
    }
    return diff == 0;
}
