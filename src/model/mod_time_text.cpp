/*
 * Keeps a time's text in two 64-bit words, either as packed decimal fields or as a pointer to a
 * shared, reference-counted block. The QString constructor and fromUtf8 both try pack first and
 * allocate a Box when it refuses; write is its inverse and rebuilds the same characters for
 * toString and view. The low two bits of m_form say how m_word must be read, so the two words are
 * set, moved and cleared together.
 */
#include "model/mod_time_text.h"

#include <QAtomicInt>
#include <QStringDecoder>

#include <utility>

// The count starts at 1 for the object that creates the block. The text is const, so objects
// sharing a block can read it without a lock.
struct ModTimeText::Box {
    explicit Box(QString text)
        : text(std::move(text))
    {
    }
    QAtomicInt ref = 1;
    const QString text;
};

namespace
{

// Where the fields sit in m_word and m_form.
constexpr int kYearShift = 35, kMonthShift = 28, kDayShift = 21, kHourShift = 14, kMinuteShift = 7;
// Nine digits of fraction need 30 bits (999999999 is below 2^30), so from bit 22 they end at bit
// 51. The digit count has four bits and the zone two, right above the kind.
constexpr int kDigitsShift = 2, kZoneShift = 6, kOffsetHourShift = 8, kOffsetMinuteShift = 15, kFractionShift = 22;
constexpr std::uint64_t kSeven = 0x7F;
enum Zone : std::uint64_t { utc = 0, ahead = 1, behind = 2 };

template <typename Unit> int digit(Unit unit)
{
    return unit >= Unit('0') && unit <= Unit('9') ? int(unit - Unit('0')) : -1;
}

// The value of `count` decimal digits at p, or -1.
template <typename Unit> int digits(const Unit *p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digit(p[i]);
        if (d < 0)
            return -1;
        value = value * 10 + d;
    }
    return value;
}

void putDigits(char16_t *out, std::uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

} // namespace

ModTimeText::ModTimeText(const QString &text)
{
    // An empty text leaves both words zero, which is Kind::empty. pack sets the words on success
    // alone, so after a refusal they are still zero.
    if (text.isEmpty() || pack(text.utf16(), text.size()))
        return;
    m_word = std::uintptr_t(new Box(text));
    m_form = std::uint64_t(Kind::text);
}

ModTimeText ModTimeText::fromUtf8(std::string_view text)
{
    ModTimeText out;
    if (text.empty() || out.pack(text.data(), qsizetype(text.size())))
        return out;
    // A leading U+FEFF stays a character of the text, as in every other text of an item.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    out.m_word = std::uintptr_t(new Box(decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())))));
    out.m_form = std::uint64_t(Kind::text);
    return out;
}

template <typename Unit> bool ModTimeText::pack(const Unit *p, qsizetype length) noexcept
{
    // "YYYY-MM-DDTHH:MM:SS" and at least "Z" after it.
    if (length < 20 || length > kMaxPackedLength)
        return false;
    const auto is = [p](qsizetype at, char c) { return p[at] == Unit(c); };
    if (!is(4, '-') || !is(7, '-') || !is(10, 'T') || !is(13, ':') || !is(16, ':'))
        return false;
    const int year = digits(p, 4), month = digits(p + 5, 2), day = digits(p + 8, 2);
    const int hour = digits(p + 11, 2), minute = digits(p + 14, 2), second = digits(p + 17, 2);
    // Ranges are not checked: a month of 13 or an hour of 99 still fits seven bits and is written
    // back as it came.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    qsizetype at = 19;
    int fractionDigits = 0;
    std::uint64_t fraction = 0;
    if (is(at, '.')) {
        ++at;
        // Takes a tenth digit if there is one, so that ten or more can be told from nine and
        // refused.
        while (at < length && fractionDigits < 10 && digit(p[at]) >= 0)
            fraction = fraction * 10 + std::uint64_t(digit(p[at++])), ++fractionDigits;
        if (fractionDigits == 0 || fractionDigits > 9)
            return false;
    }
    std::uint64_t zone = utc, offsetHours = 0, offsetMinutes = 0;
    // The zone must use up the rest of the length exactly, or the text is refused. Z needs no more
    // work, as zone and offset start at utc and zero.
    if (length - at == 1 && is(at, 'Z')) {
    } else if (length - at == 6 && (is(at, '+') || is(at, '-')) && is(at + 3, ':')) {
        const int h = digits(p + at + 1, 2), m = digits(p + at + 4, 2);
        if (h < 0 || m < 0)
            return false;
        zone = is(at, '+') ? ahead : behind;
        offsetHours = std::uint64_t(h);
        offsetMinutes = std::uint64_t(m);
    } else {
        return false;
    }
    m_word = std::uint64_t(year) << kYearShift | std::uint64_t(month) << kMonthShift | std::uint64_t(day) << kDayShift
        | std::uint64_t(hour) << kHourShift | std::uint64_t(minute) << kMinuteShift | std::uint64_t(second);
    // The digit count is kept beside the value because a number loses its leading zeros: ".050" is
    // stored as 50 with count 3, and putDigits pads it to three places again.
    m_form = std::uint64_t(Kind::fields) | std::uint64_t(fractionDigits) << kDigitsShift | zone << kZoneShift
        | offsetHours << kOffsetHourShift | offsetMinutes << kOffsetMinuteShift | fraction << kFractionShift;
    return true;
}

// Valid for Kind::fields alone; returns the units written, 20 to 35, with no terminating zero.
qsizetype ModTimeText::write(char16_t *out) const noexcept
{
    putDigits(out, m_word >> kYearShift, 4);
    out[4] = u'-';
    putDigits(out + 5, (m_word >> kMonthShift) & kSeven, 2);
    out[7] = u'-';
    putDigits(out + 8, (m_word >> kDayShift) & kSeven, 2);
    out[10] = u'T';
    putDigits(out + 11, (m_word >> kHourShift) & kSeven, 2);
    out[13] = u':';
    putDigits(out + 14, (m_word >> kMinuteShift) & kSeven, 2);
    out[16] = u':';
    putDigits(out + 17, m_word & kSeven, 2);
    qsizetype at = 19;
    if (const int fractionDigits = int((m_form >> kDigitsShift) & 0xF)) {
        out[at++] = u'.';
        putDigits(out + at, m_form >> kFractionShift, fractionDigits);
        at += fractionDigits;
    }
    const std::uint64_t zone = (m_form >> kZoneShift) & 3;
    if (zone == utc) {
        out[at++] = u'Z';
        return at;
    }
    out[at] = zone == ahead ? u'+' : u'-';
    putDigits(out + at + 1, (m_form >> kOffsetHourShift) & kSeven, 2);
    out[at + 3] = u':';
    putDigits(out + at + 4, (m_form >> kOffsetMinuteShift) & kSeven, 2);
    return at + 6;
}

QString ModTimeText::toString() const
{
    switch (kind()) {
    case Kind::fields: {
        char16_t units[kMaxPackedLength];
        return QString(reinterpret_cast<const QChar *>(units), write(units));
    }
    case Kind::text: return box()->text;
    default: return QString();
    }
}

// The view points into scratch or into the shared block, so it must outlive neither scratch nor
// the last object holding that block.
QStringView ModTimeText::view(char16_t *scratch) const
{
    switch (kind()) {
    case Kind::fields: return QStringView(scratch, write(scratch));
    case Kind::text: return box()->text;
    default: return QStringView();
    }
}

bool operator==(const ModTimeText &a, const ModTimeText &b) noexcept
{
    // A text is kept as fields whenever it can be, so two kinds never hold the same text.
    if (a.kind() == ModTimeText::Kind::text && b.kind() == ModTimeText::Kind::text)
        return a.box()->text == b.box()->text;
    // Compares spelling, not instants: "Z" and "+00:00" differ in the zone bits, ".5" and ".50" in
    // the digit count. Different kinds differ in the low bits of m_form.
    return a.m_word == b.m_word && a.m_form == b.m_form;
}

ModTimeText::ModTimeText(const ModTimeText &other) noexcept
    : m_word(other.m_word)
    , m_form(other.m_form)
{
    if (kind() == Kind::text)
        box()->ref.ref();
}

ModTimeText::ModTimeText(ModTimeText &&other) noexcept
    : m_word(std::exchange(other.m_word, 0))
    , m_form(std::exchange(other.m_form, 0))
{
}

ModTimeText &ModTimeText::operator=(const ModTimeText &other) noexcept
{
    if (this != &other) {
        // The copy takes its reference before the old block is released.
        ModTimeText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ModTimeText &ModTimeText::operator=(ModTimeText &&other) noexcept
{
    // Without this test a self-move would release the text and leave the object empty.
    if (this != &other) {
        release();
        m_word = std::exchange(other.m_word, 0);
        m_form = std::exchange(other.m_form, 0);
    }
    return *this;
}

ModTimeText::~ModTimeText()
{
    release();
}

void ModTimeText::release() noexcept
{
    if (kind() == Kind::text && !box()->ref.deref())
        delete box();
    m_word = m_form = 0;
}
