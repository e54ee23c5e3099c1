/*
 * Turns the raw JSON answer of a folder listing into file items in two passes over the same bytes.
 * Checker walks the whole text, refuses malformed JSON and records the byte offset of each entry
 * of the root's "list". Builder then reads the entries from those offsets without checking bounds
 * or syntax again, so it must only be given text that Checker accepted. ListingReader::read
 * validates the UTF-8 first, runs the two passes in that order and spreads the second over threads
 * when the listing is large. Failures travel as exceptions.
 */
#include "model/listing_reader.h"

#include "util/json.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <simdjson.h>

namespace
{

// Nesting beyond this is refused, as the JSON parser before this reader refused it.
constexpr int kMaxDepth = 1024;

[[noreturn]] void failListing(const QString &message)
{
    throw DecodeError(message);
}

[[noreturn]] void listingFormatError(const char *what)
{
    failListing(QStringLiteral("FormatException: ") + QString::fromUtf8(what));
}

// Not QString::fromUtf8: it drops a leading U+FEFF, and the name would then be another
// file's.
QString toQString(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

[[noreturn]] void listingTypeError(std::string_view key, const char *expected)
{
    failListing(
        QStringLiteral("type is not a subtype of type '%1' of '%2'").arg(QString::fromUtf8(expected), toQString(key)));
}

bool isSpace(char c)
{
    // JSON allows just these four characters as white space; std::isspace would also accept a
    // vertical tab and a form feed.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// What may follow a number or a literal without a separator between them.
bool endsScalar(const char *p, const char *end)
{
    return p == end || isSpace(*p) || *p == ',' || *p == ']' || *p == '}' || *p == ':' || *p == '[' || *p == '{';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1.
int hex4(const char *p, const char *end)
{
    // The length is tested first so that a text ending inside an escape is not read past its end.
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        // "00e9" runs through 0, 0, 14 and 14 * 16 + 9 = 233. The largest result is 65535, so -1
        // cannot be mistaken for a value.
        value = value * 16 + digit;
    }
    return value;
}

void appendUtf8(std::string &out, std::uint32_t cp)
{
    // Picks the shortest encoding by range. U+20AC takes the three-byte branch and becomes E2 82
    // AC. Callers join surrogate pairs before they come here, so the value is at most U+10FFFF.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The first pass: checks the whole text and notes where the entries of "list" begin.
class Checker
{
public:
    Checker(const char *begin, const char *end, std::size_t maxEntries)
        : m_begin(begin)
        , m_p(begin)
        , m_end(end)
        , m_maxEntries(maxEntries)
    {
    }

    // Where the entries of the last "list" of the root object begin, from the text's start
    // (four bytes an entry: 1,500,000 entries cost 6 MB less than with pointers).
    std::vector<std::uint32_t> run()
    {
        skipSpace();
        if (m_p == m_end)
            listingFormatError("Empty: no JSON found");
        if (*m_p != '{') {
            // A root that is no object is still checked to its end, so malformed text is reported
            // as a format error and only well-formed text as a wrong type.
            value(1);
            skipSpace();
            if (m_p != m_end)
                structureError();
            listingTypeError("operations/list", "Map<String, dynamic>");
        }
        rootObject();
        skipSpace();
        // Only white space may follow the root object.
        if (m_p != m_end)
            structureError();
        // Reported only now, after the whole text has proved well formed, so that a syntax error
        // further on takes precedence.
        if (m_listError)
            listingTypeError("list", "List<dynamic>");
        if (!m_list)
            failListing(QStringLiteral("required key 'list' is missing or null"));
        // The list is moved out, so run() is meant for one call per Checker.
        return std::move(*m_list);
    }

private:
    [[noreturn]] void structureError()
    {
        listingFormatError(
            "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.");
    }

    void skipSpace()
    {
        while (m_p != m_end && isSpace(*m_p))
            ++m_p;
    }

    void expect(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            structureError();
        ++m_p;
    }

    void rootObject()
    {
        // The root is walked here and not by container(), because its keys have to be read to find
        // "list". The root is depth 1, its values are depth 2 and the entries of the list are
        // depth 3.
        ++m_p; // '{'
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                structureError();
            const bool isList = string(&m_key) && m_key == "list";
            expect(':');
            skipSpace();
            if (isList && m_p != m_end && *m_p == '[') {
                listArray();
            } else {
                if (isList)
                    m_listError = true; // the JSON is checked to its end first
                value(2);
            }
            skipSpace();
            if (m_p == m_end)
                structureError();
            if (*m_p == ',') {
                ++m_p;
                // The loop then demands a quote, so a trailing comma as in {"a":1,} is refused.
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return;
            }
            structureError();
        }
    }

    void listArray()
    {
        ++m_p; // '['
        // Collected locally and stored at the closing bracket; a later "list" array in the same
        // object replaces an earlier one.
        std::vector<std::uint32_t> entries;
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            m_list = std::move(entries);
            return;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end)
                structureError();
            if (*m_p != '{')
                m_listError = true; // an entry that is no object
            // Tested before the entry is added: with a limit of 3, three entries pass and the
            // fourth throws at once, without checking the rest of the text.
            if (entries.size() >= m_maxEntries)
                throw ListingReader::TooManyEntries(
                    QStringLiteral("the listing holds more than %1 entries").arg(qulonglong(m_maxEntries)));
            // The offset points at the entry's first character, as white space was skipped above.
            // It fits 32 bits because read() refuses larger answers before the check starts.
            entries.push_back(std::uint32_t(m_p - m_begin));
            value(3);
            skipSpace();
            if (m_p == m_end)
                structureError();
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                m_list = std::move(entries);
                return;
            }
            structureError();
        }
    }

    // A value that is `depth` containers deep when it is one (the root is 1).
    void value(int depth)
    {
        skipSpace();
        if (m_p == m_end)
            structureError();
        // The first character decides the kind. Whatever starts none of the other kinds goes to
        // number(), which refuses it unless it begins a number.
        switch (*m_p) {
        case '{': container(depth, '}'); return;
        case '[': container(depth, ']'); return;
        case '"': string(nullptr); return;
        case 't': literal("true"); return;
        case 'f': literal("false"); return;
        case 'n': literal("null"); return;
        default: number(); return;
        }
    }

    void container(int depth, char close)
    {
        // value() and container() call each other once per level, so this limit also bounds the
        // stack. Depth 1024 passes and 1025 is refused.
        if (depth > kMaxDepth)
            listingFormatError("The JSON document was too deep (too many nested objects and arrays)");
        const bool object = close == '}';
        ++m_p;
        skipSpace();
        if (m_p != m_end && *m_p == close) {
            ++m_p;
            return;
        }
        for (;;) {
            if (object) {
                skipSpace();
                if (m_p == m_end || *m_p != '"')
                    structureError();
                string(nullptr);
                expect(':');
            }
            value(depth + 1);
            skipSpace();
            if (m_p == m_end)
                structureError();
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == close) {
                ++m_p;
                return;
            }
            structureError();
        }
    }

    void literal(std::string_view word)
    {
        // The remaining length is compared first, so memcmp never reads beyond the text.
        if (std::size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            listingFormatError("The JSON element does not have the requested type.");
        m_p += word.size();
        // Without this, "nullx" would pass as null followed by stray text.
        if (!endsScalar(m_p, m_end))
            listingFormatError("The JSON element does not have the requested type.");
    }

    void number()
    {
        // Works on a local cursor and leaves m_p at the sign or first digit, since the conversion
        // below needs the number from its start.
        const char *p = m_p;
        const bool negative = p != m_end && *p == '-';
        if (negative)
            ++p;
        const char *digits = p;
        while (p != m_end && *p >= '0' && *p <= '9')
            ++p;
        const std::size_t digitCount = std::size_t(p - digits);
        // Refuses a lone "-" and leading zeros such as "01" or "-01", while a single "0" is fine.
        if (digitCount == 0 || (*digits == '0' && digitCount > 1))
            numberError();
        bool isFloat = false;
        if (p != m_end && *p == '.') {
            isFloat = true;
            ++p;
            const char *fraction = p;
            while (p != m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == fraction)
                numberError();
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            const char *exponent = p;
            while (p != m_end && *p >= '0' && *p <= '9')
                ++p;
            if (p == exponent)
                numberError();
        }
        // Catches a number that runs into other characters, such as "12x" or "1.2.3".
        if (!endsScalar(p, m_end))
            numberError();
        if (isFloat) {
            if (!finiteDouble(m_p, p))
                numberError();
        } else if (!integerFits(negative, digits, digitCount)) {
            numberError();
        }
        m_p = p;
    }

    [[noreturn]] static void numberError() { listingFormatError("Problem while parsing a number"); }

    // Up to 19 digits below 2^63 for a negative integer, up to 2^64 - 1 for a positive one.
    static bool integerFits(bool negative, const char *digits, std::size_t count)
    {
        // Eighteen digits reach at most 10^18 - 1, below 2^63 (about 9.22 * 10^18), so short
        // numbers need no arithmetic.
        if (count < 19)
            return true;
        if (count > 20 || (negative && count > 19))
            return false;
        // Twenty digits can go up to 10^20 - 1, beyond 64 bits, so the sum is formed in 128 bits
        // and cannot wrap.
        unsigned __int128 value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = value * 10 + unsigned(digits[i] - '0');
        // The negative side admits a magnitude of exactly 2^63, the lowest signed 64-bit integer.
        return negative ? value <= (unsigned __int128)(1) << 63 : value <= ~std::uint64_t(0);
    }

    // Any finite value, also one too small to be told from zero.
    static bool finiteDouble(const char *begin, const char *end)
    {
        double d = 0;
        const auto [ptr, error] = std::from_chars(begin, end, d);
        if (error == std::errc())
            return std::isfinite(d);
        if (error != std::errc::result_out_of_range)
            return false;
        // from_chars reports out of range both for overflow and for underflow; a negative exponent
        // marks the underflow, which is accepted.
        return decimalExponent(begin, end) < 0;
    }

    // Roughly where the first significant digit stands: its sign tells a value too big
    // for a double from one too small.
    static long long decimalExponent(const char *p, const char *end)
    {
        if (*p == '-')
            ++p;
        // For "12e400" the two digits before the point give position 2, and 2 + 400 = 402 means
        // too big. For "0.001e-400" the two zeros after the point and the digit 1 give -3, and -3
        // - 400 = -403 means too small.
        long long position = 0;
        bool significant = false;
        bool afterPoint = false;
        long long exponent = 0;
        for (; p != end; ++p) {
            if (*p == '.') {
                afterPoint = true;
            } else if (*p == 'e' || *p == 'E') {
                ++p;
                bool negativeExponent = false;
                // Reading *p needs no bounds test, as number() has already found at least one
                // digit in the exponent.
                if (*p == '+' || *p == '-')
                    negativeExponent = *p++ == '-';
                // Stops taking digits once the exponent reaches 10^12, so a very long one cannot
                // overflow; its sign is all that matters by then.
                for (; p != end && exponent < 1'000'000'000'000LL; ++p)
                    exponent = exponent * 10 + (*p - '0');
                if (negativeExponent)
                    exponent = -exponent;
                break;
            } else if (*p != '0' || significant) {
                if (!significant && afterPoint)
                    --position; // the first significant digit is the first after the zeros
                significant = true;
                if (!afterPoint)
                    ++position;
            } else if (afterPoint) {
                --position;
            }
        }
        return position + exponent;
    }

    // A string at '"'. Fills `out` with its text when asked; returns false when the
    // text was not kept.
    bool string(std::string *out)
    {
        ++m_p; // '"'
        if (out)
            out->clear();
        for (;;) {
            const char *start = m_p;
            // The cast matters where char is signed: bytes of multi-byte characters would
            // otherwise be negative and look like control characters.
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' && std::uint8_t(*m_p) >= 0x20)
                ++m_p;
            // Plain stretches are appended in one piece, and only escapes are handled character by
            // character.
            if (out)
                out->append(start, std::size_t(m_p - start));
            if (m_p == m_end)
                listingFormatError("A string is opened, but never closed.");
            if (*m_p == '"') {
                ++m_p;
                return out != nullptr;
            }
            if (std::uint8_t(*m_p) < 0x20)
                listingFormatError("Within strings, some characters must be escaped, we found unescaped characters");
            escape(out);
        }
    }

    void escape(std::string *out)
    {
        ++m_p; // '\'
        if (m_p == m_end)
            listingFormatError("A string is opened, but never closed.");
        const char c = *m_p++;
        char plain = 0;
        switch (c) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            // The four digits are checked here once, so that Builder can decode the same escape
            // without testing the result.
            const int first = hex4(m_p, m_end);
            if (first < 0)
                stringError();
            m_p += 4;
            std::uint32_t cp = std::uint32_t(first);
            if (cp >= 0xD800 && cp < 0xDC00) {
                if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                    stringError();
                const int second = hex4(m_p + 2, m_end);
                // A failed hex4 gives -1, which is below 0xDC00 and so is refused by the same
                // test.
                if (second < 0xDC00 || second > 0xDFFF)
                    stringError();
                m_p += 6;
                cp = (((cp - 0xD800) << 10) | std::uint32_t(second - 0xDC00)) + 0x10000;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate without a high one before it stands for no character.
                stringError();
            }
            if (out)
                appendUtf8(*out, cp);
            // Returns rather than breaks: plain is still 0 here, and the code after the switch
            // would append a NUL.
            return;
        }
        default: stringError();
        }
        if (out)
            *out += plain;
    }

    [[noreturn]] static void stringError() { listingFormatError("Problem while parsing a string"); }

    const char *m_begin;
    // The read position; outside number(), which commits it at the end, the parsing methods
    // advance it directly and never past m_end.
    const char *m_p;
    const char *m_end;
    std::size_t m_maxEntries;
    std::string m_key;
    // Unset means the root held no "list" array, which is an error, while an empty vector is a
    // valid empty folder.
    std::optional<std::vector<std::uint32_t>> m_list;
    // Once set it stays set, and run() turns it into an exception after the last character.
    bool m_listError = false;
};

// A listing repeats a handful of MIME types 100,000 times. The process's pool holds each
// once, behind a lock; the types this thread met last are found here without it.
class MimeTypeCache
{
public:
    MimeTypeText get(std::string_view text)
    {
        // A linear search suits the few types kept, and comparing with the raw bytes avoids
        // building a QString on a hit.
        for (const auto &[key, value] : m_entries)
            if (key == text)
                return value;
        MimeTypeText value(toQString(text));
        // Caps the search length. Types met after the first 32 are still returned correctly, but
        // are made anew each time.
        if (m_entries.size() < 32)
            m_entries.emplace_back(std::string(text), value);
        return value;
    }

private:
    // Keys are owned copies, because the view passed to get() points into a buffer the caller
    // reuses.
    std::vector<std::pair<std::string, MimeTypeText>> m_entries;
};

// A text that shares `whole`'s block: `length` characters from `offset`.
QString sharedPart(const QString &whole, qsizetype offset, qsizetype length)
{
    QString::DataPointer &data = const_cast<QString &>(whole).data_ptr();
    // The QString made below takes over one reference to the block without counting it itself, so
    // it is added here; otherwise the block would be released once too often. `whole` must have an
    // allocated block, which setTexts ensures by sharing only when the name, and so the path, is
    // not empty.
    data.d_ptr()->ref();
    return QString(QString::DataPointer(data.d_ptr(), data.data() + offset, length));
}

// UTF-16 units of valid UTF-8: one for each character, two for those beyond the BMP.
qsizetype utf16Length(std::string_view utf8)
{
    qsizetype length = 0;
    for (const char c : utf8) {
        const auto byte = std::uint8_t(c);
        // Continuation bytes have the form 10xxxxxx and count nothing, while the first byte of a
        // character counts one. A lead byte from F0 up adds a second unit: C3 A9 gives 1, F0 9F 98
        // 80 gives 2.
        length += (byte & 0xC0) != 0x80;
        length += byte >= 0xF0;
    }
    return length;
}

// The second pass: builds the items of text the first pass checked.
class Builder
{
public:
    FileItemPtr item(const char *p)
    {
        // `p` must point into checked text that stays alive during the call. One Builder can read
        // many entries in turn, and its buffers keep their capacity between them.
        m_p = p;
        return readItem();
    }

private:
    enum class Kind { string, number, boolean, null, object, array };

    void skipSpace()
    {
        // No end test is needed: within a checked entry some other character follows, at the
        // latest the closing brace.
        while (isSpace(*m_p))
            ++m_p;
    }

    Kind kindHere()
    {
        // Moves over white space but not into the value, so a reader can ask for the kind and then
        // consume it.
        skipSpace();
        switch (*m_p) {
        case '"': return Kind::string;
        case '{': return Kind::object;
        case '[': return Kind::array;
        case 't':
        case 'f': return Kind::boolean;
        case 'n': return Kind::null;
        default: return Kind::number;
        }
    }

    // The text of the string at '"', unescaped into `out`.
    void readString(std::string &out)
    {
        ++m_p;
        out.clear();
        for (;;) {
            const char *start = m_p;
            // Control characters and a missing quote were refused by Checker, so only a quote or a
            // backslash can end a stretch.
            while (*m_p != '"' && *m_p != '\\')
                ++m_p;
            out.append(start, std::size_t(m_p - start));
            if (*m_p == '"') {
                ++m_p;
                return;
            }
            ++m_p;
            const char c = *m_p++;
            switch (c) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = std::uint32_t(hex4(m_p, m_p + 4));
                m_p += 4;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    // The cursor stands on the backslash of the second escape, so its digits begin
                    // two characters on and the whole escape is six long.
                    const std::uint32_t low = std::uint32_t(hex4(m_p + 2, m_p + 6));
                    m_p += 6;
                    cp = (((cp - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
                }
                appendUtf8(out, cp);
                break;
            }
            default: out += c; // '"', '\\', '/'
            }
        }
    }

    // Past the value here, which the first pass found well formed.
    void skipValue()
    {
        skipSpace();
        switch (*m_p) {
        case '"':
            ++m_p;
            for (;;) {
                while (*m_p != '"' && *m_p != '\\')
                    ++m_p;
                if (*m_p == '"')
                    break;
                m_p += 2;
            }
            ++m_p;
            return;
        case '{':
        case '[': {
            // Counts both bracket kinds together, which is enough because the first pass has
            // matched them. In [{"a":1}] the depth goes 1, 2, 1, 0 and the loop ends behind the
            // last bracket.
            int depth = 0;
            do {
                const char c = *m_p;
                if (c == '"') {
                    // Strings are skipped whole, since a bracket inside one must not change the
                    // depth.
                    skipValue();
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++m_p;
            } while (depth > 0);
            return;
        }
        default:
            // Passing m_p + 1 as the end keeps the end test from being met, so just the current
            // character is examined. A checked scalar in an entry is always followed by a
            // separator or a closing bracket.
            while (!endsScalar(m_p, m_p + 1))
                ++m_p;
        }
    }

    std::string_view text(std::string_view key, std::string &scratch)
    {
        if (kindHere() != Kind::string)
            listingTypeError(key, "String");
        // The returned view points into `scratch` and lasts until that buffer is filled again. The
        // buffer must not be m_key, which the key being reported still refers to.
        readString(scratch);
        return scratch;
    }

    std::optional<QString> optText(std::string_view key)
    {
        if (kindHere() == Kind::null) {
            // Steps over the four letters of null.
            m_p += 4;
            return std::nullopt;
        }
        return toQString(text(key, m_value));
    }

    bool boolean(std::string_view key)
    {
        if (kindHere() != Kind::boolean)
            listingTypeError(key, "bool");
        const bool flag = *m_p == 't';
        // The lengths of "true" and "false"; a null is refused above, and callers that allow it
        // test for it first.
        m_p += flag ? 4 : 5;
        return flag;
    }

    // Any JSON number; a fraction is truncated toward zero, as the engine's sizes may be
    // written as 12.0.
    qint64 integer(std::string_view key)
    {
        const Kind kind = kindHere();
        if (kind == Kind::null)
            failListing(QStringLiteral("required key 'Size' is missing or null"));
        if (kind != Kind::number)
            listingTypeError(key, "num");
        const char *begin = m_p;
        bool isFloat = false;
        while (!endsScalar(m_p, m_p + 1)) {
            isFloat = isFloat || *m_p == '.' || *m_p == 'e' || *m_p == 'E';
            ++m_p;
        }
        if (!isFloat) {
            qint64 value = 0;
            // Checker lets positive integers up to 2^64 - 1 through, so one from 2^63 on fails
            // here and ends in the out-of-range error below.
            if (std::from_chars(begin, m_p, value).ec == std::errc())
                return value;
        } else {
            double d = 0;
            if (std::from_chars(begin, m_p, d).ec != std::errc())
                d = 0; // too small to be told from zero: the first pass refused the big ones
            d = std::trunc(d);
            // Both bounds are exact doubles. The upper one is excluded because 2^63 itself does
            // not fit a qint64, and converting it would be undefined.
            if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return qint64(d);
        }
        failListing(QStringLiteral("integer out of range for '%1'").arg(toQString(key)));
    }

    FileItemPtr readItem()
    {
        // Entries of the list were already found to be objects; for a Parent value this is the
        // first such test.
        if (kindHere() != Kind::object)
            listingTypeError("FileItem", "Map<String, dynamic>");
        ++m_p;
        auto item = std::make_shared<FileItem>();
        // These record that a key was seen, whatever its value. A key that comes twice overwrites
        // the earlier value.
        bool isDir = false, mimeType = false, modTime = false, name = false, path = false, size = false;
        skipSpace();
        if (*m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                readString(m_key);
                skipSpace();
                ++m_p; // ':'
                // The view stays good while the value is read, because values go into the other
                // buffers or a nested Builder.
                const std::string_view key = m_key;
                if (key == "Path") {
                    text(key, m_path);
                    path = true;
                } else if (key == "Name") {
                    text(key, m_name);
                    name = true;
                } else if (key == "Size") {
                    item->Size = integer(key);
                    size = true;
                } else if (key == "MimeType") {
                    item->MimeType = m_mimeTypes.get(text(key, m_value));
                    mimeType = true;
                } else if (key == "ModTime") {
                    text(key, m_modTime);
                    modTime = true;
                } else if (key == "IsDir") {
                    item->IsDir = boolean(key);
                    isDir = true;
                } else if (key == "ID") {
                    item->ID = optText(key);
                } else if (key == "Remote") {
                    item->Remote = optText(key);
                } else if (key == "DisplayName") {
                    item->DisplayName = optText(key);
                } else if (key == "Dirty") {
                    if (kindHere() == Kind::null) {
                        m_p += 4;
                        item->Dirty.reset();
                    } else {
                        item->Dirty = boolean(key);
                    }
                } else if (key == "Parent") {
                    if (kindHere() == Kind::null) {
                        m_p += 4;
                        item->Parent = nullptr;
                    } else {
                        // Its own texts: the nested item must not take this one's.
                        Builder nested;
                        nested.m_p = m_p;
                        item->Parent = nested.readItem();
                        // The nested reader stopped just behind the parent's closing brace, and
                        // reading goes on from there.
                        m_p = nested.m_p;
                    }
                } else {
                    // Unknown keys are passed over, so an answer with additional fields still
                    // reads.
                    skipValue();
                }
                skipSpace();
                // After a value stands either a comma or the closing brace; either is consumed,
                // and only the brace ends the loop.
                if (*m_p++ == '}')
                    break;
            }
        }
        // The order decides which key is named when several are missing: IsDir comes first, Size
        // last.
        const std::pair<bool, const char *> required[] = { { isDir, "IsDir" }, { mimeType, "MimeType" },
            { modTime, "ModTime" }, { name, "Name" }, { path, "Path" }, { size, "Size" } };
        for (const auto &[present, key] : required)
            if (!present)
                failListing(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
        // Done after the loop because Path and Name may come in any order. The buffers could still
        // hold the previous entry's texts, but the check above guarantees that this entry has
        // filled them.
        setTexts(*item);
        return item;
    }

    // Path in one block; Name is the end of Path where it is (as in every engine's answer),
    // so the two cost one allocation. ModTime is kept in the item itself.
    void setTexts(FileItem &item)
    {
        item.Path = toQString(m_path);
        item.ModTime = ModTimeText::fromUtf8(m_modTime);
        // Compares the bytes before decoding. Both texts are valid UTF-8, so a matching tail
        // begins at a character boundary.
        const bool nameEndsPath = !m_name.empty() && m_name.size() <= m_path.size()
            && std::memcmp(m_path.data() + (m_path.size() - m_name.size()), m_name.data(), m_name.size()) == 0;
        if (nameEndsPath) {
            // sharedPart counts UTF-16 units, not bytes. For the path "docs/a.txt" and the name
            // "a.txt" the name takes 5 units from offset 10 - 5 = 5.
            const qsizetype nameLength = utf16Length(m_name);
            item.Name = sharedPart(item.Path, item.Path.size() - nameLength, nameLength);
        } else {
            item.Name = toQString(m_name);
        }
    }

    const char *m_p = nullptr;
    // Separate buffers, since the key, path, name and time have to last while later values of the
    // same entry are read into m_value.
    std::string m_key, m_path, m_name, m_modTime, m_value;
    MimeTypeCache m_mimeTypes;
};

} // namespace

FileItemList ListingReader::read(const QByteArray &answer, int threads) const
{
    const char *begin = answer.constData();
    const char *end = begin + answer.size();
    // Has to come first: counting UTF-16 units and decoding the texts later both rely on valid
    // UTF-8.
    if (!simdjson::validate_utf8(begin, std::size_t(answer.size())))
        listingFormatError("The input is not valid UTF-8");
    // Entry offsets are kept in 32 bits, and a larger text would make them wrap.
    if (std::uint64_t(answer.size()) > std::numeric_limits<std::uint32_t>::max())
        failListing(QStringLiteral("the listing's answer is larger than 4 GB"));
    const std::vector<std::uint32_t> entries = Checker(begin, end, m_maxEntries).run();

    const std::size_t count = entries.size();
    // Building the items is mostly first touches of fresh memory; split over threads,
    // a big listing is ready in a fraction of the time. Small ones stay on one thread.
    constexpr std::size_t kPerThread = 20000;
    // One part for each full 20,000 entries, at least one and at most `threads`. 19,999 entries
    // give 1 part, 50,000 give 2, and 200,000 with 4 threads give 4. A thread count of 0 or less
    // is taken as 1.
    const std::size_t parts = std::clamp<std::size_t>(count / kPerThread, 1, std::size_t(std::max(threads, 1)));
    FileItemList items(static_cast<qsizetype>(count));
    FileItemPtr *out = items.data(); // detached here, before the threads write to it
    std::vector<std::optional<DecodeError>> errors(parts);
    const auto build = [&](std::size_t part) {
        // Neighbouring parts share their boundary, so no entry is missed or built twice: 50,000
        // entries in 2 parts are split into 0 to 24,999 and 25,000 to 49,999.
        const std::size_t first = count * part / parts;
        const std::size_t last = count * (part + 1) / parts;
        // One Builder per part, as its cursor, buffers and MIME cache are not shared between
        // threads.
        Builder builder;
        try {
            for (std::size_t i = first; i < last; ++i)
                out[i] = builder.item(begin + entries[i]);
        } catch (const DecodeError &e) {
            // An exception leaving a std::thread would end the process, so it is stored in the
            // part's own slot and thrown again after the joins. The part stops at its first bad
            // entry.
            errors[part] = e;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(build, part);
    // The calling thread builds the first part itself, so a small listing starts no helper at all.
    build(0);
    // The helpers use the answer, the offsets, the list and the error slots by reference, so they
    // must finish before anything here is read or released.
    for (std::thread &helper : helpers)
        helper.join();
    for (const auto &error : errors)
        if (error)
            throw *error; // the first bad entry in the answer's order
    return items;
}
