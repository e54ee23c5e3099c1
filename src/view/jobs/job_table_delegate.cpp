/*
 * Paints the cells of a job table from the model's roles and turns clicks on its button cells into
 * signals that carry a job id. Each paint fills the row's shade, then hands the cell to a routine
 * chosen by its kind. Plain cell text is first looked up as a finished pixmap, then as a laid-out
 * text, which becomes a pixmap once it has been asked for often enough. Neither text cache has the
 * font in its keys, and the pixmaps also hold the palette's colour, so a change of font or palette
 * has to empty whatever depends on it.
 */
#include "view/jobs/job_table_delegate.h"

#include "model/job_table_roles.h"
#include "view/tinted_icon.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

const QString kExpand = QStringLiteral(":/assets/images/jobs/expand_row.svg");
const QString kCollapse = QStringLiteral(":/assets/images/jobs/collapse_row.svg");
const QString kCancel = QStringLiteral(":/assets/images/jobs/cancel_job.svg");
const QString kDelete = QStringLiteral(":/assets/images/jobs/job_content_delete.svg");

constexpr int kButtonGlyph = 18;
constexpr int kDeleteGlyph = 15;
constexpr int kTypeGlyph = 16;
constexpr int kTypeGap = 4;
constexpr int kTextPadding = 6;
// How far a glyph may reach past its text's box (a side bearing, an accent).
constexpr int kGlyphOverhang = 2;
// A table shows a few hundred cells; these bounds keep what one table's texts hold to a few
// times what it shows (a full-screen table's texts hold about half a million pixels).
constexpr qsizetype kMaxTexts = 4096;
constexpr int kAskedBeforeKept = 3;
// Counted in device pixels, so at a pixel ratio of 2 the same texts use up the bound four times as
// fast.
constexpr qsizetype kMaxDrawnPixels = 2'000'000;

// A cell without this role reads as 0 and is treated as whichever kind has that value.
JobCellKind kindOf(const QModelIndex &index)
{
    return JobCellKind(index.data(CellKindRole).toInt());
}

// editorEvent takes a button that is neither expand nor cancel for delete, so a kind added here
// needs its own branch there.
bool isButton(JobCellKind kind)
{
    return kind == JobCellKind::expandButton || kind == JobCellKind::cancelButton || kind == JobCellKind::deleteButton;
}

int glyphSize(JobCellKind kind)
{
    return kind == JobCellKind::deleteButton ? kDeleteGlyph : kButtonGlyph;
}

} // namespace

JobTableDelegate::JobTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_texts(kMaxTexts)
    , m_drawn(kMaxDrawnPixels)
{
}

void JobTableDelegate::setPalette(const JobTablePalette &palette)
{
    // Glyphs and drawn texts hold the old colours in their pixels but not in their keys, so they
    // would be found again after the change. Laid-out texts hold no colour and stay.
    m_palette = palette;
    m_glyphs.clear();
    m_drawn.clear();
}

void JobTableDelegate::useFont(const QFont &font) const
{
    if (font == m_textFont)
        return;
    // An entry of the old font would still match its key. Cells that alternate between two fonts
    // would empty both caches at each switch, so a table gains from one font throughout.
    m_texts.clear();
    m_drawn.clear();
    m_textFont = font;
}

QRect JobTableDelegate::glyphRect(const QRect &cell, int size)
{
    // The + 1 makes up for QRect::center() rounding down: in a cell 40 wide from x = 0 the centre
    // is 19, so a glyph of 18 starts at 19 - 9 + 1 = 11 and leaves 11 free on both sides.
    return QRect(cell.center().x() - size / 2 + 1, cell.center().y() - size / 2 + 1, size, size);
}

QPixmap JobTableDelegate::glyph(const QString &resource, int size, qreal devicePixelRatio) const
{
    // With the pixel ratio in the key, a window moved to a screen with another ratio gets a newly
    // rendered glyph instead of a scaled one.
    const QString key
        = resource + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + QString::number(devicePixelRatio);
    auto it = m_glyphs.find(key);
    if (it == m_glyphs.end())
        it = m_glyphs.insert(key, tintedSvgPixmap(resource, m_palette.text, QSize(size, size), devicePixelRatio));
    return *it;
}

void JobTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class is not asked to paint, so its selection and focus drawing do not appear;
    // paintText marks a selected cell itself.
    painter->fillRect(option.rect, index.row() % 2 == 0 ? m_palette.evenRow : m_palette.oddRow);
    const JobCellKind kind = kindOf(index);
    switch (kind) {
    case JobCellKind::text:
    case JobCellKind::selectableText: paintText(painter, option, index); break;
    case JobCellKind::expandButton:
        paintButton(painter, option, index.data(ExpandedRole).toBool() ? kCollapse : kExpand, kButtonGlyph);
        break;
    case JobCellKind::cancelButton: paintButton(painter, option, kCancel, kButtonGlyph); break;
    case JobCellKind::deleteButton: paintButton(painter, option, kDelete, kDeleteGlyph); break;
    case JobCellKind::jobType: paintJobType(painter, option, index); break;
    case JobCellKind::progress: paintProgress(painter, option, index); break;
    case JobCellKind::empty: break;
    }
}

// The reference points into m_texts and holds until a later call evicts or clears the entry, so
// use it before asking for another text.
const QStaticText &JobTableDelegate::laidOut(const QString &text, const QFont &font, int width, int *asked) const
{
    useFont(font);
    const TextKey key { text, width };
    LaidOutText *kept = m_texts.object(key);
    if (!kept) {
        kept = new LaidOutText { QStaticText(text), 0 };
        QStaticText &laid = kept->layout;
        laid.setTextFormat(Qt::PlainText);
        // Preparing with this font first makes size() measure the text in it.
        laid.prepare(QTransform(), font);
        // The cut text replaces the full one in the layout while the key keeps the full one, so
        // later calls find the entry without measuring again.
        if (laid.size().width() > width) {
            laid.setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width, 0)));
            laid.prepare(QTransform(), font);
        }
        // The cache owns the entry from here. At the default cost of 1 it fits the bound, so
        // `kept` stays valid below.
        m_texts.insert(key, kept);
    }
    // An evicted text is laid out anew and counts from 0 again.
    ++kept->asked;
    if (asked)
        *asked = kept->asked;
    return kept->layout;
}

void JobTableDelegate::paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (option.state & QStyle::State_Selected) {
        // A selected cell is outlined, not filled: its text keeps the row's contrast.
        painter->save();
        painter->setPen(QPen(m_palette.progressFill, 1));
        // A pen of width 1 draws the right and bottom edges one pixel beyond the rectangle, so it
        // is shrunk to stay inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // Has to come before the lookup: DrawnKey does not name the font, so a pixmap in the old one
    // would be copied.
    useFont(option.font);
    const Qt::Alignment alignment
        = QStyle::visualAlignment(option.direction, Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    const qreal ratio = painter->device()->devicePixelRatioF();
    const DrawnKey drawnKey { text, option.rect.size(), int(alignment), ratio };
    if (const DrawnText *drawn = m_drawn.object(drawnKey)) {
        painter->drawPixmap(option.rect.topLeft() + drawn->offset, drawn->pixmap);
        return;
    }
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The margin the style's item text keeps inside its cell.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a margin of 3, a cell 100 wide leaves 100 - 2 * (6 + 3) = 82 for the text.
    const QRect room = option.rect.adjusted(kTextPadding + margin, 0, -kTextPadding - margin, 0);
    int asked = 0;
    const QStaticText &laid = laidOut(text, option.font, room.width(), &asked);
    const QSizeF size = laid.size();
    // Left is the fallback for other alignments; vertically the text is centred whatever the role
    // says. QRect::right() is the last pixel inside, hence the + 1 for right-aligned text.
    qreal x = room.left();
    if (alignment & Qt::AlignRight)
        x = room.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = room.left() + (room.width() - size.width()) / 2;
    const qreal y = room.top() + (room.height() - size.height()) / 2;
    // Even the ellipsis does not fit: drawn each time, cut to the cell.
    const bool clipped = size.width() > room.width();
    // A figure that moves is drawn in a paint or two (the refresh, and the layout that
    // follows it when rows came or went) before it changes: it is drawn, not kept. A text
    // asked for a third time stays.
    if (asked >= kAskedBeforeKept && !clipped) {
        // The pixmap starts at a whole pixel and holds the text at the same fraction of a
        // pixel as in the cell, with room for glyphs that reach past the text's box.
        const QPointF inCell(x - option.rect.left(), y - option.rect.top());
        // A text that starts at 12.4 in its cell gets the offset 12 - 2 = 10 and is drawn at 2.4
        // in the pixmap.
        const QPoint offset(int(std::floor(inCell.x())) - kGlyphOverhang, int(std::floor(inCell.y())) - kGlyphOverhang);
        // A text 50.3 wide gets 51 + 4 + 1 = 56 pixels; the last one makes room for the fraction
        // it is shifted by.
        const QSize pixels(int(std::ceil(size.width())) + 2 * kGlyphOverhang + 1,
            int(std::ceil(size.height())) + 2 * kGlyphOverhang + 1);
        auto *drawn = new DrawnText { QPixmap(pixels * ratio), offset };
        drawn->pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined until it is filled.
        drawn->pixmap.fill(Qt::transparent);
        {
            // The block ends this painter before the pixmap is copied into the cell.
            QPainter textPainter(&drawn->pixmap);
            textPainter.setFont(option.font);
            textPainter.setPen(m_palette.text);
            textPainter.drawStaticText(inCell - QPointF(offset), laid);
        }
        // Drawn before the insert, because the cache deletes at once an entry that costs more than
        // its whole bound; `drawn` must not be used after that.
        painter->drawPixmap(option.rect.topLeft() + offset, drawn->pixmap);
        const qsizetype cost = qsizetype(drawn->pixmap.width()) * drawn->pixmap.height();
        m_drawn.insert(drawnKey, drawn, cost);
        return;
    }
    painter->save();
    painter->setFont(option.font);
    painter->setPen(m_palette.text);
    if (clipped)
        painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawStaticText(QPointF(x, y), laid);
    painter->restore();
}

void JobTableDelegate::paintButton(
    QPainter *painter, const QStyleOptionViewItem &option, const QString &resource, int size) const
{
    const QRect target = glyphRect(option.rect, size);
    if (option.state & QStyle::State_MouseOver) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_palette.hover);
        // Reaches 5 past the glyph, 28 across for a glyph of 18, and comes first so that the glyph
        // lies on top.
        painter->drawEllipse(QRectF(target).adjusted(-5, -5, 5, 5));
        painter->restore();
    }
    painter->drawPixmap(target, glyph(resource, size, painter->device()->devicePixelRatioF()));
}

void JobTableDelegate::paintJobType(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString icon = index.data(IconRole).toString();
    // Negative in a very narrow column, where the name is laid out for a width of 0 and clipped to
    // the cell below.
    const int room = option.rect.width() - 2 * kTextPadding - kTypeGlyph - kTypeGap;
    const QStaticText &laid = laidOut(name, option.font, std::max(room, 0));
    const QSizeF size = laid.size();
    const int width = kTypeGlyph + kTypeGap + int(std::ceil(size.width()));
    // Icon and name are centred as one group: in a cell 120 wide a name of 50 makes 16 + 4 + 50 =
    // 70, so the icon starts at 25 and the name at 45. A group too wide for that starts at the
    // padding.
    const int left = option.rect.left() + std::max(kTextPadding, (option.rect.width() - width) / 2);
    const QRect glyphTarget(left, option.rect.center().y() - kTypeGlyph / 2 + 1, kTypeGlyph, kTypeGlyph);
    if (!icon.isEmpty())
        painter->drawPixmap(glyphTarget, glyph(icon, kTypeGlyph, painter->device()->devicePixelRatioF()));
    if (name.isEmpty())
        return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(m_palette.text);
    if (size.width() > room)
        painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawStaticText(
        QPointF(glyphTarget.right() + 1 + kTypeGap, option.rect.top() + (option.rect.height() - size.height()) / 2),
        laid);
    painter->restore();
}

void JobTableDelegate::paintProgress(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // No progress known: no bar, rather than one that stands still.
    const QVariant known = index.data(ProgressRole);
    if (!known.isValid())
        return;
    const double progress = std::clamp(known.toDouble(), 0.0, 1.0);
    // A cell 116 wide gives a bar of 100, of which a progress of 0.25 fills 25.
    const QRectF track = QRectF(option.rect).adjusted(8, 0, -8, 0);
    const QRectF bar(track.left(), track.center().y() - 3, track.width(), 6);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_palette.progressTrack);
    painter->drawRoundedRect(bar, 3, 3);
    if (progress > 0) {
        painter->setBrush(m_palette.progressFill);
        painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * progress, bar.height()), 3, 3);
    }
    painter->restore();
}

bool JobTableDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const JobCellKind kind = kindOf(index);
    if (!isButton(kind))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The button acts on release; press and double click are reported as handled so that the base
    // class does not get them.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The glyph and the hover circle around it.
    const QRect hit = glyphRect(option.rect, glyphSize(kind)).adjusted(-6, -6, 6, 6);
    if (!hit.contains(mouse->position().toPoint()))
        return true;
    // The id, unlike the row number, still names the same job when rows come or go.
    const qint64 jobId = index.data(JobIdRole).toLongLong();
    if (kind == JobCellKind::expandButton)
        Q_EMIT expandClicked(jobId);
    else if (kind == JobCellKind::cancelButton)
        Q_EMIT cancelClicked(jobId);
    else
        Q_EMIT deleteClicked(jobId);
    return true;
}

QWidget *JobTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Without an editor the other kinds cannot be opened for editing.
    if (kindOf(index) != JobCellKind::selectableText)
        return nullptr;
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("selectableCellText"));
    editor->setReadOnly(true);
    editor->setFrame(false);
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    QPalette palette = editor->palette();
    // The same shade by row as in paint(), so the cell keeps its background when the editor opens.
    palette.setColor(QPalette::Base, index.row() % 2 == 0 ? m_palette.evenRow : m_palette.oddRow);
    palette.setColor(QPalette::Text, m_palette.text);
    editor->setPalette(palette);
    return editor;
}

void JobTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(index.data(Qt::DisplayRole).toString());
        // Lets the user copy the whole text without marking it first.
        line->selectAll();
    }
}
