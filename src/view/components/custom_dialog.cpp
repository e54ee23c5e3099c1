/*
 * Draws the dialog card and its inner body panel, and keeps both in step with the theme. The card
 * stacks title, content and an action row in one layout, each part optional, then colours title
 * and content through their palettes. Both classes fill their rounded shapes from the current
 * theme when they paint. Each one listens to the theme notifier for itself, and the card leaves
 * the text colours of a body panel to the panel.
 */
#include "view/components/custom_dialog.h"

#include "view/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kCornerRadius = 12;

// Sets both roles because labels draw with WindowText and text-entry widgets with Text. A null
// widget is skipped, which lets applyTheme pass on a missing title or content unchecked.
void setTextColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

// The public form uses the default Look: a border, and content text in the on-surface colour.
CustomDialog::CustomDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions,
    std::optional<double> verticalPadding, QWidget *parent)
    : CustomDialog(title, content, actions, verticalPadding, Look {}, parent)
{
}

CustomDialog::CustomDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions,
    std::optional<double> verticalPadding, Look look, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_content(content)
    , m_actions(actions)
    , m_look(look)
{
    setObjectName(QStringLiteral("CustomDialog"));
    setMinimumWidth(280);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    if (m_title) {
        QFont font = m_title->font();
        // Scales whatever size the title came with, so a 10 point font becomes 16 point.
        font.setPointSizeF(font.pointSizeF() * 1.6);
        m_title->setFont(font);
        layout->addWidget(m_title);
    }
    // A given padding serves both gaps: 8 puts 8 pixels above the content and 8 above the actions.
    // Without one the gaps are 16 and 24. The gap above the content is dropped when there is no
    // title.
    const int padding = verticalPadding ? int(*verticalPadding) : 16;
    if (m_content) {
        layout->addSpacing(m_title ? padding : 0);
        layout->addWidget(m_content, 1);
    }
    if (!m_actions.isEmpty()) {
        layout->addSpacing(verticalPadding ? padding : 24);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // The stretch takes the spare width and pushes the actions to the end of the row.
        row->addStretch(1);
        for (QWidget *action : m_actions)
            row->addWidget(action);
        layout->addLayout(row);
    }
    applyTheme();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &CustomDialog::applyTheme);
}

void CustomDialog::applyTheme()
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    // What stands on the card stands on the surface colour.
    QPalette card = palette();
    // paintEvent fills the card from the theme itself; this entry is for the children, which
    // inherit the palette.
    card.setColor(QPalette::Window, colors.surface);
    setPalette(card);
    setTextColor(m_title, readableTextOn(colors.surface, colors.onSecondary));
    // A body panel brings the colours of its own fill.
    if (!qobject_cast<CustomContainerInDlg *>(m_content))
        setTextColor(m_content,
            readableTextOn(colors.surface, m_look.contentOnSecondary ? colors.onSecondary : colors.onSurface));
    update();
}

void CustomDialog::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colors.surface);
    painter.setPen(m_look.border ? QPen(colors.primary, 1) : Qt::NoPen);
    // The half-pixel inset centres the 1-pixel pen inside the widget. At a width of 300 the
    // outline runs from 0.5 to 299.5, so its strokes cover whole pixels and are not clipped at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

// A given width or height is cut to whole pixels and fixed, padding included, so the child gets
// what the margins leave.
CustomContainerInDlg::CustomContainerInDlg(
    std::optional<double> width, std::optional<double> height, QMargins padding, QWidget *child, QWidget *parent)
    : QFrame(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("CustomContainerInDlg"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    if (m_child)
        layout->addWidget(m_child);
    if (width)
        setFixedWidth(int(*width));
    if (height)
        setFixedHeight(int(*height));
    applyTheme();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &CustomContainerInDlg::applyTheme);
}

void CustomContainerInDlg::applyTheme()
{
    // The controls on the panel take the colours that read on its fill.
    const AppTheme &theme = appThemeProvider().value();
    // Set on the panel so that the child inherits it, which is why CustomDialog skips its own text
    // colouring for content of this type.
    setPalette(paletteOn(theme.colors().panel, theme.themeColor));
    update();
}

void CustomContainerInDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appThemeProvider().value().colors().panel);
    painter.drawRoundedRect(rect(), 8, 8);
}
