#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

// An item's ModTime, the text as the engine sent it, in 16 bytes. A time written the way
// every engine writes one ("2025-01-02T03:04:05.123456789+01:00": RFC 3339, up to nine
// digits of fraction, Z or an offset) is kept as its fields and written back unit for unit
// as it came; any other text is kept as it stands. As text in each item, a listing's times
// cost 70 bytes an item more.
class ModTimeText
{
public:
    // The longest text kept as fields.
    static constexpr qsizetype kMaxPackedLength = 35;

    ModTimeText() noexcept = default;
    ModTimeText(const QString &text);
    ModTimeText(const ModTimeText &other) noexcept;
    ModTimeText(ModTimeText &&other) noexcept;
    ModTimeText &operator=(const ModTimeText &other) noexcept;
    ModTimeText &operator=(ModTimeText &&other) noexcept;
    ~ModTimeText();

    // Of valid UTF-8, as a listing's bytes are once checked.
    static ModTimeText fromUtf8(std::string_view text);

    bool isEmpty() const noexcept { return kind() == Kind::empty; }
    QString toString() const;
    // The text, written into `scratch` (kMaxPackedLength units) when it is kept as fields:
    // a sort reads 100,000 of them without making a string of each.
    QStringView view(char16_t *scratch) const;

    friend bool operator==(const ModTimeText &a, const ModTimeText &b) noexcept;
    friend bool operator==(const ModTimeText &a, const QString &b) { return a.toString() == b; }

private:
    enum class Kind : std::uint64_t { empty = 0, fields = 1, text = 2 };
    struct Box;

    Kind kind() const noexcept { return Kind(m_form & 3); }
    Box *box() const noexcept { return reinterpret_cast<Box *>(std::uintptr_t(m_word)); }
    template <typename Unit> bool pack(const Unit *text, qsizetype length) noexcept;
    qsizetype write(char16_t *out) const noexcept;
    void release() noexcept;

    // Fields: the date and the time of day, two decimal digits a field in seven bits (the
    // year in fourteen). Text: the block holding the text.
    std::uint64_t m_word = 0;
    // The kind in the low two bits; for fields, the fraction's digit count, the zone (Z,
    // + or -) and the offset's hours and minutes, and the fraction as written.
    std::uint64_t m_form = 0;
};
