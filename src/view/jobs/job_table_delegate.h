#pragma once

#include "view/jobs/job_table_palette.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws every cell of the transfer monitor's tables by its kind (JobCellKind): texts, the
// type icon with its name, the progress bar, and the expand, cancel and delete buttons,
// which it also presses. One delegate per table; no widget per cell. Selectable texts get a
// read-only line editor when the user clicks an already current cell. Texts are laid out
// once per text, font and width and drawn from that layout: a refresh repaints the whole
// visible table, and shaping every cell's text anew each time cost most of a paint.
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
    // `text` laid out in `font`, cut with an ellipsis to `width`.
    const QStaticText &laidOut(const QString &text, const QFont &font, int width) const;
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
    // The laid-out texts of m_textFont, by text and width.
    mutable QHash<TextKey, QStaticText> m_texts;
    mutable QFont m_textFont;
};
