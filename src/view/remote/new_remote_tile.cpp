/*
 * Paints a clickable box whose look depends on the hover flag, the theme and the palette. Entering
 * and leaving set the flag and ask for a repaint; a left click released inside opens the wizard
 * and expects nothing back from it.
 */
#include "view/remote/new_remote_tile.h"

#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/remote/new_remote_dialog.h"
#include "view/tinted_icon.h"

#include <QMouseEvent>
#include <QPainter>

#include <l10n/app_localizations.h>

namespace
{
constexpr int kPlusSize = 70;
} // namespace

NewRemoteTile::NewRemoteTile(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("newRemoteTile"));
    setCursor(Qt::PointingHandCursor);
    // qOverload picks the update() without arguments, as QWidget has several.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void NewRemoteTile::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void NewRemoteTile::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void NewRemoteTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The manager follows the remote list, which the wizard reloads after a save.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        NewRemoteDialog::show(this, {}, localizationProvider().value()->newRemote());
}

void NewRemoteTile::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Transparent unless hovered, when the secondary colour is laid over the background at 20 %.
    QColor fill = Qt::transparent;
    if (m_hovered) {
        fill = colors.secondary;
        fill.setAlphaF(0.2);
    }
    painter.setPen(QPen(colors.divider.isValid() ? colors.divider : QColor(Qt::gray), 1));
    painter.setBrush(fill);
    // Moved in by half a pixel so that the 1 px border runs along pixel centres and stays inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QPixmap plus = tintedSvgPixmap(QStringLiteral(":/assets/images/remote/add.svg"),
        palette().color(QPalette::WindowText), QSize(kPlusSize, kPlusSize), devicePixelRatioF());
    // Centred: a tile 200 px wide puts the plus at x = 65.
    painter.drawPixmap(QPointF((width() - kPlusSize) / 2.0, (height() - kPlusSize) / 2.0), plus);
}
