#pragma once

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>

class QToolButton;

// One tab header of a tab strip, drawn so that the selected tab flows into the content below
// it: the neighbours of the selected tab get a rounded bottom corner on its side, over a back
// layer in the primary colour, which reads as an inverted corner.
class CustomTabItem : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        bool bottomLeftRounded;
        bool bottomRightRounded;
        bool separator; // a thin line at the left edge
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    static Shape shapeFor(std::int64_t index, std::int64_t selectedIndex);

    // A negative width gives an empty item of zero size.
    CustomTabItem(const QString &label, std::int64_t index, std::int64_t selectedIndex, bool isSelected, bool closable,
        std::function<void()> onTap, std::function<void()> onClose, double width, const QIcon &icon = {},
        QWidget *parent = nullptr);

    Shape shape() const { return shapeFor(m_index, m_selectedIndex); }
    QToolButton *closeButton() const { return m_closeButton; }
    QString label() const { return m_label; }
    QIcon icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_label;
    std::int64_t m_index;
    std::int64_t m_selectedIndex;
    bool m_isSelected;
    std::function<void()> m_onTap;
    int m_width;
    QIcon m_icon;
    QToolButton *m_closeButton = nullptr;
};
