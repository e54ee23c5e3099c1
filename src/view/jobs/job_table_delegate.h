#pragma once

#include "view/jobs/job_table_palette.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws every cell of the transfer monitor's tables by its kind (JobCellKind): texts, the
// type icon with its name, the progress bar, and the expand, cancel and delete buttons,
// which it also presses. One delegate per table; no widget per cell. Selectable texts get a
// read-only line editor when the user clicks an already current cell. A refresh repaints
// the whole visible table, and shaping and blending every cell's glyphs anew each time cost
// most of a paint: texts are laid out once per text, font and width, and a text that comes
// back (a path, a name, a type: most cells read the same on every refresh) is kept drawn in
// a pixmap of its own, so a paint blends the glyphs of the figures that moved and copies the
// rest.
class JobTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit JobTableDelegate(QObject *parent = nullptr);

    void setPalette(const JobTablePalette &palette);
    const JobTablePalette &palette() const { return m_palette; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

    // The rectangle of a button glyph inside its cell.
    static QRect glyphRect(const QRect &cell, int size);

Q_SIGNALS:
    void expandClicked(qint64 jobId);
    void cancelClicked(qint64 jobId);
    void deleteClicked(qint64 jobId);

private:
    QPixmap glyph(const QString &resource, int size, qreal devicePixelRatio) const;
    // `text` laid out in `font`, cut with an ellipsis to `width`; `asked` tells how many
    // times it was asked for since it was laid out, this time included.
    const QStaticText &laidOut(const QString &text, const QFont &font, int width, int *asked = nullptr) const;
    // Forgets the laid-out and drawn texts of another font.
    void useFont(const QFont &font) const;
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QString &resource, int size) const;
    void paintJobType(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintProgress(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    JobTablePalette m_palette;
    // Rendered glyphs by resource, size and pixel ratio: an SVG is drawn once per colour.
    mutable QHash<QString, QPixmap> m_glyphs;
    struct TextKey {
        QString text;
        int width;
        friend bool operator==(const TextKey &, const TextKey &) = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width); }
    };
    // The laid-out texts of m_textFont, by text and width, the least recently used going
    // first: the figures that change on every refresh pass through without a clear of the
    // whole set, which would lay out every text anew in one paint.
    struct LaidOutText {
        QStaticText layout;
        int asked = 0;
    };
    mutable QCache<TextKey, LaidOutText> m_texts;
    mutable QFont m_textFont;
    struct DrawnKey {
        QString text;
        QSize cell;
        int alignment;
        qreal devicePixelRatio;
        friend bool operator==(const DrawnKey &, const DrawnKey &) = default;
        friend size_t qHash(const DrawnKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.cell.width(), key.cell.height(), key.alignment);
        }
    };
    // A text's glyphs in the text colour on transparent pixels, placed at `offset` from its
    // cell's corner; where in the cell and at which fraction of a pixel the text stands
    // follows from the key, so the copy matches drawing it there.
    struct DrawnText {
        QPixmap pixmap;
        QPoint offset;
    };
    // By their pixels, least recently used first.
    mutable QCache<DrawnKey, DrawnText> m_drawn;
};
