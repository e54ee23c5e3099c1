/*
 * Draws the label that goes along with a drag and says what a drop would do. Two notifiers feed
 * it: one reports a new target to setDragTarget, the other a change of held keys to
 * setControlKeyPressed. Both setters ignore an unchanged value and otherwise call rebuild, which
 * picks the icons and texts anew. Whether a drop copies or moves is decided by dropRule alone,
 * from the two remotes and the Ctrl state.
 */
#include "view/explorer/drag_feedback.h"

#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/drag_target_notifier.h"
#include "l10n/localization_notifier.h"
#include "model/drop_rule.h"
#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <l10n/app_localizations.h>

namespace
{

constexpr int kIcon = 20;

QPixmap dragGlyph(const QString &name, const QColor &color, const QWidget *widget)
{
    // Rendered at the widget's pixel ratio, so the glyph stays sharp on a scaled screen.
    return tintedSvgPixmap(QStringLiteral(":/assets/images/explorer/") + name + QStringLiteral(".svg"), color,
        QSize(kIcon, kIcon), widget->devicePixelRatioF());
}

} // namespace

DragFeedback::DragFeedback(FileItemPtr dragged, FileItemPtr initialTarget, bool ctrlKeyHeld, QWidget *parent)
    : QWidget(parent)
    , m_dragged(std::move(dragged))
    , m_dragTarget(std::move(initialTarget))
    , m_controlKeyPressed(ctrlKeyHeld)
    , m_operationIcon(new QLabel(this))
    , m_operationText(new QLabel(this))
    , m_folderIcon(new QLabel(this))
    , m_targetText(new QLabel(this))
{
    setObjectName(QStringLiteral("dragFeedback"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(m_operationIcon);
    row->addWidget(m_operationText);
    row->addWidget(m_folderIcon);
    row->addWidget(m_targetText);
    QFont font = this->font();
    font.setPixelSize(16);
    for (QLabel *label : { m_operationText, m_targetText }) {
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: black;"));
    }
    // Having this widget as context ends both connections when the label is deleted, which matters
    // because the notifiers are reached through global accessors.
    connect(&dragTargetProvider(), &DragTargetNotifier::changed, this,
        [this] { setDragTarget(dragTargetProvider().value()); });
    connect(&CutCopyPaste::instance(), &CutCopyPaste::heldKeysChanged, this,
        [this] { setControlKeyPressed(CutCopyPaste::instance().ctrlKeyHeld()); });
    // The initial state was stored directly, not through the setters, so the first texts have to
    // be built here.
    rebuild();
}

void DragFeedback::setControlKeyPressed(bool pressed)
{
    if (pressed == m_controlKeyPressed)
        return;
    m_controlKeyPressed = pressed;
    rebuild();
}

void DragFeedback::setDragTarget(FileItemPtr target)
{
    if (target == m_dragTarget)
        return;
    m_dragTarget = std::move(target);
    rebuild();
}

bool DragFeedback::showsCopy() const
{
    // False here means that no copy can be shown, not that the drop would move; callers check for
    // a target first.
    if (!m_dragTarget || !m_dragged)
        return false;
    // An item without a remote is compared as one with an empty remote name.
    return dropRule::isCopy(
        m_dragged->Remote.value_or(QString()), m_dragTarget->Remote.value_or(QString()), m_controlKeyPressed);
}

QString DragFeedback::shownText() const
{
    // The hidden target label may still hold the previous folder's name, so it is left out.
    if (!m_dragTarget)
        return m_operationText->text();
    return m_operationText->text() + QLatin1Char(' ') + m_targetText->text();
}

void DragFeedback::rebuild()
{
    const auto texts = localizationProvider().value();
    if (!m_dragTarget) {
        m_operationIcon->setPixmap(dragGlyph(QStringLiteral("error"), QColor(0xF4, 0x43, 0x36), this));
        m_operationText->setText(texts->cannotDropHere());
        // Hidden labels take no room in the row, so the refusal stands without a gap after it.
        m_folderIcon->hide();
        m_targetText->hide();
    } else {
        const bool copy = showsCopy();
        m_operationIcon->setPixmap(
            dragGlyph(copy ? QStringLiteral("plus") : QStringLiteral("arrow_right"), Qt::black, this));
        m_operationText->setText(copy ? texts->copyTo() : texts->moveTo());
        // Yellow, shade 700.
        m_folderIcon->setPixmap(dragGlyph(QStringLiteral("folder"), QColor(0xFB, 0xC0, 0x2D), this));
        m_targetText->setText(dropRule::feedbackLabel(*m_dragTarget));
        // Undoes the hiding done while there was no target.
        m_folderIcon->show();
        m_targetText->show();
    }
    // The new texts differ in width, so the widget is fitted to them at once.
    adjustSize();
    update();
}

void DragFeedback::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = appThemeProvider().value().isDark() ? QColor(0x75, 0x75, 0x75) : QColor(0xEE, 0xEE, 0xEE);
    // About 78 % opaque, so the rows beneath still show through.
    fill.setAlpha(200);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
