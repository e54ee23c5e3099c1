/*
 * Builds a ribbon button from an icon button and a label that wraps its own text. One set of break
 * positions feeds both the wrapping and the longest-word measure, so the width chosen by widthFor
 * agrees with the lines the label later draws. Width is recomputed when the font changes, while a
 * theme or glyph change only renews the icon, the style sheet and the label's colour.
 */
#include "view/ribbon_button.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

QFont RibbonButtonLabel::labelFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(11);
    return font;
}

RibbonButtonLabel::RibbonButtonLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setFont(labelFont(font()));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize RibbonButtonLabel::sizeHint() const
{
    // Room for both lines is kept even for a one-line label, so the height doesn't depend on the
    // text.
    return { RibbonButton::kMinWidth, QFontMetrics(font()).lineSpacing() * kMaxLines };
}

namespace
{

// Where a line may end: after a line-break opportunity (UAX #14) that is also a word boundary
// (UAX #29). Latin labels break at spaces (and after a hyphen), Chinese and Japanese ones
// between words, never inside a katakana word such as ウィンドウ.
QList<qsizetype> breakPositions(const QString &text)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    QList<qsizetype> breaks;
    // The finder starts at 0 and answers -1 past the end, so 0 is never listed and an empty text
    // gives no breaks. "Copy file" gives 5 and 9.
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        words.setPosition(at);
        // The end of the text is accepted without the word test, because the callers rely on the
        // last piece being measured.
        if (at == text.size() || words.isAtBoundary())
            breaks.append(at);
    }
    return breaks;
}

// Where each line of `text` starts at `width`: as many whole words on a line as fit.
QList<qsizetype> lineStarts(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QList<qsizetype> starts { 0 };
    qsizetype lineStart = 0;
    qsizetype lastFit = 0;
    for (const qsizetype at : breakPositions(text)) {
        // Trimmed, so the space before a break doesn't count against the width.
        const bool fits = metrics.horizontalAdvance(text.mid(lineStart, at - lineStart).trimmed()) <= width;
        // With no earlier break on this line there is nowhere to cut, so a single word wider than
        // `width` stays whole and overflows. Without this test the same start would be added
        // twice.
        if (!fits && lastFit > lineStart) {
            lineStart = lastFit;
            starts.append(lineStart);
        }
        lastFit = at;
    }
    return starts;
}

} // namespace

QStringList RibbonButtonLabel::wrap(const QString &text, const QFont &font, int width)
{
    // There is at least one start, so an empty text still gives one empty line.
    const QList<qsizetype> starts = lineStarts(text, font, width);
    QStringList lines;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        lines.append(text.mid(starts[i], end - starts[i]).trimmed());
    }
    return lines;
}

int RibbonButtonLabel::longestWordWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    qsizetype start = 0;
    for (const qsizetype at : breakPositions(text)) {
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, at - start).trimmed()));
        start = at;
    }
    return widest;
}

QStringList RibbonButtonLabel::lines() const
{
    const int width = contentsRect().width();
    QStringList lines = wrap(m_text, font(), width);
    if (lines.size() <= kMaxLines)
        return lines;
    // The last line takes the rest, cut to fit.
    const QString rest = m_text.mid(lineStarts(m_text, font(), width).at(kMaxLines - 1)).trimmed();
    lines.resize(kMaxLines - 1);
    lines.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width));
    return lines;
}

void RibbonButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(appThemeProvider().value().colors().onBackground);
    painter.setFont(font());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const QRect box = contentsRect();
    int y = box.top();
    for (const QString &line : lines()) {
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

RibbonButton::RibbonButton(
    const QString &glyph, const QString &label, std::function<void()> onPressed, bool shouldRotateIcon, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_rotated(shouldRotateIcon)
    , m_iconButton(new QToolButton(this))
    , m_label(new RibbonButtonLabel(label, this))
{
    m_iconButton->setFixedSize(kIconButtonSize, kIconButtonSize);
    m_iconButton->setIconSize(QSize(kGlyphSize, kGlyphSize));
    m_iconButton->setCursor(Qt::PointingHandCursor);
    m_iconButton->setToolTip(label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_iconButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    // widthFor adds this same padding on both sides and lines() wraps inside it; if the two
    // differed, a label measured as two lines could wrap to three.
    m_label->setContentsMargins(kLabelPadding, 0, kLabelPadding, 0);
    connect(m_iconButton, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &RibbonButton::applyTheme);
    applyTheme();
    updateWidth();
}

int RibbonButton::widthFor(const QString &label, const QFont &font)
{
    const QFont labelFont = RibbonButtonLabel::labelFont(font);
    const int padding = 2 * kLabelPadding;
    // A longest word of 70 plus 8 of padding is raised to 92, one of 120 gives 128, and anything
    // above 168 is held there.
    int width = std::clamp(RibbonButtonLabel::longestWordWidth(label, labelFont) + padding, kMinWidth, kMaxWidth);
    // Widens in steps of 4 until the label fits on two lines. The inner min lands exactly on
    // kMaxWidth, where the loop ends even if the text still needs more and will be cut.
    while (width < kMaxWidth
        && RibbonButtonLabel::wrap(label, labelFont, width - padding).size() > RibbonButtonLabel::kMaxLines)
        width = std::min(kMaxWidth, width + 4);
    return width;
}

void RibbonButton::updateWidth()
{
    setFixedWidth(widthFor(m_label->text(), font()));
}

void RibbonButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The width is fixed, so no layout would correct it after a font change. The text size is
    // pinned by labelFont, but another family or weight still alters the word widths.
    if (event->type() == QEvent::FontChange)
        updateWidth();
}

QString RibbonButton::label() const
{
    return m_label->text();
}

void RibbonButton::setGlyph(const QString &glyph, bool shouldRotateIcon)
{
    if (glyph == m_glyph && shouldRotateIcon == m_rotated)
        return;
    m_glyph = glyph;
    m_rotated = shouldRotateIcon;
    applyTheme();
}

void RibbonButton::applyTheme()
{
    const AppColorScheme &c = appThemeProvider().value().colors();
    // The colour is baked into the icon, so it has to be made again for each theme and each glyph.
    m_iconButton->setIcon(tintedSvgIcon(m_glyph, c.onBackground, QSize(kGlyphSize, kGlyphSize), m_rotated));
    QColor hover = c.primary;
    hover.setAlphaF(0.15);
    // The hover colour is written with its alpha, as the plain name() would drop it and give a
    // solid fill.
    m_iconButton->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; "
                                               "background: transparent; }"
                                               "QToolButton:hover { background: %2; border-color: %3; }"
                                               "QToolButton:pressed { background: %3; }")
                                    .arg(c.outline.name(), hover.name(QColor::HexArgb), c.primary.name()));
    // The label reads its colour while painting, so a repaint is enough.
    m_label->update();
}
