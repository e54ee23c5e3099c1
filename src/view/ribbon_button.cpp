#include "view/ribbon_button.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QFont smallFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(11);
    return font;
}

} // namespace

RibbonButtonLabel::RibbonButtonLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setFont(smallFont(font()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize RibbonButtonLabel::sizeHint() const
{
    return { RibbonButton::kWidth, QFontMetrics(font()).lineSpacing() * kMaxLines };
}

QStringList RibbonButtonLabel::lines() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(1, this->width());
    QTextLayout layout(m_text, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last line takes the rest, cut to fit.
            const QString rest = m_text.mid(line.textStart()).trimmed();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void RibbonButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(appThemeProvider().value().colors().onBackground);
    painter.setFont(font());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString &line : lines()) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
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
    setFixedWidth(kWidth);
    m_iconButton->setFixedSize(kIconButtonSize, kIconButtonSize);
    m_iconButton->setIconSize(QSize(kGlyphSize, kGlyphSize));
    m_iconButton->setCursor(Qt::PointingHandCursor);
    m_iconButton->setToolTip(label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_iconButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    connect(m_iconButton, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &RibbonButton::applyTheme);
    applyTheme();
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
    m_iconButton->setIcon(tintedSvgIcon(m_glyph, c.onBackground, QSize(kGlyphSize, kGlyphSize), m_rotated));
    QColor hover = c.primary;
    hover.setAlphaF(0.15);
    m_iconButton->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; "
                                               "background: transparent; }"
                                               "QToolButton:hover { background: %2; border-color: %3; }"
                                               "QToolButton:pressed { background: %3; }")
                                    .arg(c.divider.name(), hover.name(QColor::HexArgb), c.primary.name()));
    m_label->update();
}
