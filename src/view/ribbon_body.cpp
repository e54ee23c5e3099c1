/*
 * Drives the height and opacity of the ribbon's lower part from one number, m_progress. setShown
 * either jumps to the target or starts the animation, and both ways end in applyProgress, which is
 * also run again when the content changes.
 */
#include "view/ribbon_body.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

RibbonBody::RibbonBody(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setGraphicsEffect(m_opacity);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { applyProgress(value.toDouble()); });
    applyProgress(0);
}

void RibbonBody::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(0, 0, width(), contentHeight());
        content->show();
    }
    applyProgress(m_progress);
}

bool RibbonBody::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void RibbonBody::setShown(bool shown, bool animate)
{
    // With the target unchanged, an animated call lets a running animation go on, while an
    // unanimated one cuts it short and jumps to the end.
    if (shown == m_shown && (animate || !isAnimating()))
        return;
    m_shown = shown;
    m_animation->stop();
    const double target = shown ? 1.0 : 0.0;
    if (!animate) {
        applyProgress(target);
        return;
    }
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->setEasingCurve(shown ? QEasingCurve::InBounce : QEasingCurve::OutBounce);
    // The time shrinks with the distance left: turning back at 0.25 towards 1 takes 150 ms. The
    // floor of 1 keeps the duration above zero.
    m_animation->setDuration(std::max(1, int(std::lround(kAnimationMs * std::abs(target - m_progress)))));
    m_animation->start();
}

int RibbonBody::contentHeight() const
{
    return m_content ? m_content->sizeHint().expandedTo(m_content->minimumSize()).height() : 0;
}

void RibbonBody::applyProgress(double progress)
{
    m_progress = progress;
    // Only the body shrinks. The content keeps its full height and is clipped from below: content
    // of 90 at 0.5 shows its top 45.
    setFixedHeight(int(std::lround(contentHeight() * progress)));
    // The effect draws through an offscreen buffer; only a fading body needs it.
    m_opacity->setOpacity(progress);
    m_opacity->setEnabled(progress < 1.0);
}

void RibbonBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight());
}
