#include "model/mime_type_text.h"

#include <QAtomicInt>
#include <QHash>

#include <mutex>
#include <utility>

struct MimeTypeText::Block {
    explicit Block(QString text)
        : text(std::move(text))
    {
    }
    QAtomicInt ref = 1;
    const QString text;
};

namespace
{

// Every type the engine's backends name fits many times over, parameters ("; charset=utf-8")
// included; as the pool never frees a text, what an engine can add to it stays small.
constexpr qsizetype kMaxPooledTexts = 4096;
constexpr qsizetype kMaxPooledLength = 255;

} // namespace

MimeTypeText::Block *MimeTypeText::pooled(const QString &text)
{
    struct Pool {
        std::mutex mutex;
        QHash<QString, Block *> blocks;
    };
    // Never destroyed: items held in static objects may point into it until the very end.
    static Pool *const pool = new Pool;
    if (text.size() > kMaxPooledLength)
        return nullptr;
    const std::lock_guard lock(pool->mutex);
    if (Block *found = pool->blocks.value(text))
        return found;
    if (pool->blocks.size() >= kMaxPooledTexts)
        return nullptr;
    // A deep copy: the caller's text may be a part of a bigger block, or raw data that
    // goes away, and the pool keeps its texts for good.
    auto *block = new Block(QString(text.constData(), text.size()));
    pool->blocks.insert(block->text, block);
    return block;
}

MimeTypeText::MimeTypeText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (Block *block = pooled(text))
        m_word = std::uintptr_t(block);
    else
        m_word = std::uintptr_t(new Block(text)) | kCounted;
}

const QString &MimeTypeText::text() const noexcept
{
    static const QString empty;
    return m_word ? block()->text : empty;
}

bool operator==(const MimeTypeText &a, const MimeTypeText &b) noexcept
{
    if (a.m_word == b.m_word)
        return true;
    // The pool holds a text once, and a text it once refused it never takes later.
    if (!a.counted() && !b.counted())
        return false;
    return a.text() == b.text();
}

MimeTypeText::MimeTypeText(const MimeTypeText &other) noexcept
    : m_word(other.m_word)
{
    if (counted())
        block()->ref.ref();
}

MimeTypeText::MimeTypeText(MimeTypeText &&other) noexcept
    : m_word(std::exchange(other.m_word, 0))
{
}

MimeTypeText &MimeTypeText::operator=(const MimeTypeText &other) noexcept
{
    if (this != &other) {
        MimeTypeText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MimeTypeText &MimeTypeText::operator=(MimeTypeText &&other) noexcept
{
    if (this != &other) {
        release();
        m_word = std::exchange(other.m_word, 0);
    }
    return *this;
}

MimeTypeText::~MimeTypeText()
{
    release();
}

void MimeTypeText::release() noexcept
{
    if (counted() && !block()->ref.deref())
        delete block();
    m_word = 0;
}
