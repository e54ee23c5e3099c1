#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The part of the ribbon below the tab strip. Showing and hiding it fades it and grows or
// shrinks it from its top edge over 200 ms, with a bounce curve each way.
class RibbonBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    explicit RibbonBody(QWidget *parent = nullptr);

    // Takes `content`; the one before goes once its own event handling is over.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Animated unless `animate` is false.
    void setShown(bool shown, bool animate = true);
    bool isShown() const { return m_shown; }
    // 0 hidden, 1 fully shown.
    double progress() const { return m_progress; }
    bool isAnimating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyProgress(double progress);
    int contentHeight() const;

    QPointer<QWidget> m_content;
    QVariantAnimation *m_animation;
    QGraphicsOpacityEffect *m_opacity;
    bool m_shown = false;
    double m_progress = 0;
};
