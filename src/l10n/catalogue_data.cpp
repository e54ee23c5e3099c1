#include "l10n/catalogue_data.h"

namespace l10n
{

QString compose(const MessageData &message, std::optional<qint64> pluralCount, std::span<const QString> arguments)
{
    // The explicit 0 and 1 come before the language's plural rules; with only these three
    // forms, every category those rules know beyond them falls back to `other`.
    std::span<const MessagePiece> pieces = message.other;
    if (pluralCount == 0)
        pieces = message.zero;
    else if (pluralCount == 1)
        pieces = message.one;

    qsizetype length = 0;
    for (const MessagePiece &piece : pieces)
        length += piece.argument >= 0 ? arguments[size_t(piece.argument)].size() : piece.literal.size();
    QString text;
    text.reserve(length);
    for (const MessagePiece &piece : pieces) {
        if (piece.argument >= 0)
            text += arguments[size_t(piece.argument)];
        else
            text += piece.literal;
    }
    return text;
}

} // namespace l10n
