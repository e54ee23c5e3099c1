#pragma once

#include <QString>

#include <cstdint>

// An item's MimeType in 8 bytes. A listing of any size names a handful of MIME types: each
// text is kept once for the whole process, in a pool that the threads reading listings
// share, and an item points at it. A text the pool does not take (longer than any real type,
// or from an engine that names thousands) gets a counted block of its own, as a QString has.
class MimeTypeText
{
public:
    MimeTypeText() noexcept = default;
    MimeTypeText(const QString &text);
    MimeTypeText(const MimeTypeText &other) noexcept;
    MimeTypeText(MimeTypeText &&other) noexcept;
    MimeTypeText &operator=(const MimeTypeText &other) noexcept;
    MimeTypeText &operator=(MimeTypeText &&other) noexcept;
    ~MimeTypeText();

    // Empty for an empty or a null text alike.
    const QString &text() const noexcept;
    bool isEmpty() const noexcept { return m_word == 0; }

    // O(1) for two pooled texts: the pool holds each text once.
    friend bool operator==(const MimeTypeText &a, const MimeTypeText &b) noexcept;
    friend bool operator==(const MimeTypeText &a, const QString &b) noexcept { return a.text() == b; }

private:
    struct Block;
    static constexpr std::uintptr_t kCounted = 1;

    static Block *pooled(const QString &text);
    Block *block() const noexcept { return reinterpret_cast<Block *>(m_word & ~kCounted); }
    bool counted() const noexcept { return (m_word & kCounted) != 0; }
    void release() noexcept;

    // 0 for an empty text, else its block; the low bit is set on a block of its own, which
    // the handles count. A pooled block is never freed, so handles on it count nothing: the
    // threads that build a listing's items would all write to its one count.
    std::uintptr_t m_word = 0;
};
