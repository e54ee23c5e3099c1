/*
 * Paints the four titles and turns clicks on them into page numbers. The bar creates its titles as
 * children numbered 1 to 4 and passes texts and states down to them; a title keeps both itself and
 * paints from them. A click goes the other way: the title emits the bar's own signal, so whoever
 * owns the bar connects in one place. Nothing changes state on a click; the owner has to answer
 * with setStates().
 */
#include "view/remote/new_remote_step_bar.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace
{
constexpr int kStepRadius = 12;
constexpr int kStepGap = 8;
} // namespace

// One title of the step bar: its marker, a bordered circle of radius 12, then the title.
class StepTitle : public QWidget
{
public:
    StepTitle(int page, NewRemoteStepBar *bar)
        : QWidget(bar)
        , m_page(page)
        , m_bar(bar)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("step%1").arg(page));
    }

    void setText(const QString &text)
    {
        m_text = text;
        // The width hint depends on the text, so the layout has to ask again; a repaint alone
        // would draw the new title in the old width.
        updateGeometry();
        update();
    }
    void setState(NewRemoteStepBar::StepState state)
    {
        m_state = state;
        // A change of state can switch the title between bold and normal, which changes its width.
        updateGeometry();
        update();
    }
    NewRemoteStepBar::StepState state() const { return m_state; }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        QFont f = font();
        // The same rule as for titleFont in paintEvent(): a title painted in bold must be measured
        // in bold, or its end is cut.
        f.setBold(m_state != NewRemoteStepBar::StepState::neither);
        // Marker 24, gap 8, the text and 2 spare pixels: a text of 100 px gives a width of 134.
        return { 2 * kStepRadius + kStepGap + QFontMetrics(f).horizontalAdvance(m_text) + 2,
            NewRemoteStepBar::kHeight };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using StepState = NewRemoteStepBar::StepState;
        // The bar stands on the wizard's panel: every title and number is made to read there.
        const AppColorScheme &colors = appThemeProvider().value().colors();
        const QColor muted
            = legibleOn(colors.panel, colors.onSecondaryFixed.isValid() ? colors.onSecondaryFixed : colors.onSecondary);
        const QColor title = readableTextOn(colors.panel, colors.onSurface);
        QColor fill, border, titleColor;
        switch (m_state) {
        case StepState::current:
            fill = colors.secondary;
            border = colors.secondary;
            titleColor = title;
            break;
        case StepState::complete:
            fill = colors.panel;
            border = legibleOn(colors.panel, colors.secondary);
            titleColor = title;
            break;
        case StepState::neither:
            fill = muted;
            border = muted;
            titleColor = muted;
            break;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Starting at x = 1 leaves room for the border: half of the 1.5 px pen, 0.75 px, falls
        // outside the ellipse and would otherwise be clipped at the left edge.
        const QRectF circle(1, (height() - 2 * kStepRadius) / 2.0, 2 * kStepRadius - 2, 2 * kStepRadius - 2);
        painter.setPen(QPen(border, 1.5));
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        if (m_state == StepState::complete) {
            const QPixmap check = tintedSvgPixmap(QStringLiteral(":/assets/images/remote/check.svg"),
                legibleOn(colors.panel, colors.secondary), QSize(18, 18), devicePixelRatioF());
            painter.drawPixmap(QPointF(circle.center().x() - 9, circle.center().y() - 9), check);
        } else {
            QFont number = font();
            number.setBold(true);
            painter.setFont(number);
            // Chosen against the fill, not the panel, as the number stands inside the circle and
            // the fill differs between the states.
            painter.setPen(readableTextOn(fill, colors.onPrimary));
            painter.drawText(circle, Qt::AlignCenter, QString::number(m_page));
        }
        QFont titleFont = font();
        titleFont.setBold(m_state != StepState::neither);
        painter.setFont(titleFont);
        painter.setPen(titleColor);
        painter.drawText(QRectF(2 * kStepRadius + kStepGap, 0, width() - 2 * kStepRadius - kStepGap, height()),
            Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that got the press, wherever the pointer is by then,
        // so the position is tested: dragging off the title before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Q_EMIT m_bar->pageClicked(m_page);
    }

private:
    int m_page;
    NewRemoteStepBar *m_bar;
    QString m_text;
    NewRemoteStepBar::StepState m_state = NewRemoteStepBar::StepState::neither;
};

NewRemoteStepBar::NewRemoteStepBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stepBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    for (int i = 0; i < 4; ++i) {
        // Stretches stand between titles and not at the ends, so the first title keeps to the left
        // margin, the last to the right one, and three equal stretches share the spare width.
        if (i > 0)
            row->addStretch(1);
        m_titles[size_t(i)] = new StepTitle(i + 1, this);
        row->addWidget(m_titles[size_t(i)]);
    }
    // Colours are read at paint time, so a repaint is enough to follow the theme. With the bar as
    // context object the connection ends when the bar is destroyed.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, [this] {
        for (StepTitle *title : m_titles)
            title->update();
    });
}

void NewRemoteStepBar::setTitles(const std::array<QString, 4> &titles)
{
    for (size_t i = 0; i < 4; ++i)
        m_titles[i]->setText(titles[i]);
}

void NewRemoteStepBar::setStates(const std::array<StepState, 4> &states)
{
    // An unchanged title is skipped, which spares it a new layout and a repaint.
    for (size_t i = 0; i < 4; ++i)
        if (m_titles[i]->state() != states[i])
            m_titles[i]->setState(states[i]);
}

NewRemoteStepBar::StepState NewRemoteStepBar::state(int page) const
{
    // Pages count from 1 and the array from 0: page 4 reads index 3. The page must lie in 1 to 4,
    // as the index is not checked.
    return m_titles[size_t(page - 1)]->state();
}

QWidget *NewRemoteStepBar::title(int page) const
{
    return m_titles[size_t(page - 1)];
}
