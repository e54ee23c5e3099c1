#pragma once

#include <QHash>
#include <QLabel>

#include <optional>

// A word-wrapped label of plain text that measures itself once per width. Qt's own label lays
// the text out again for every question its layouts ask, which a page of eighty long help
// texts in a scroll area turns into a quarter of a second.
class WrappedTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappedTextLabel(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void forget();

    mutable QHash<int, int> m_heights;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};
