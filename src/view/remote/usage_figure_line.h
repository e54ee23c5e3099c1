#pragma once

#include "model/usage_sections.h"
#include "view/remote/remote_card_measures.h"

#include <QWidget>

// One figure line of a remote card (buildTwoColorTextWithDot): a dot of the value's colour,
// its label taking the free width, and the byte count in the value's colour.
class UsageFigureLine : public QWidget
{
    Q_OBJECT
public:
    UsageFigureLine(const QString &label, qint64 bytes, const QColor &color, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString sizeText() const { return m_sizeText; }
    QColor color() const { return m_color; }
    void setMeasures(const RemoteCardMeasures &measures);

    QSize sizeHint() const override;
    // The font of the label and the byte count.
    QFont textFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_sizeText;
    QColor m_color;
    RemoteCardMeasures m_measures;
};
