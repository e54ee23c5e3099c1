/*
 * Shows a short notice near the bottom of a window and deletes it when its time is up.
 * showSnackBar picks the window, retires older bars and creates the new one, whose constructor
 * styles it, starts watching the window's events and sets the timer. place computes the geometry
 * at the start and again on each window resize. The bar must stay a direct child of the window:
 * the search for older bars and the event filter both rely on it.
 */
#include "view/components/snack_bar.h"

#include "view/app_theme.h"
#include "view/components/dialog_overlay.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
constexpr int kSnackMargin = 24;
constexpr int kMaxWidth = 480;
} // namespace

SnackBar *showSnackBar(const QString &title, const QString &message, QWidget *context)
{
    QWidget *window = context ? context->window() : scaffoldWindow();
    if (!window)
        return nullptr;
    // One bar at a time: a newer notice replaces the one still showing.
    for (SnackBar *older : window->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly))
        older->deleteLater();
    // The bar deletes itself after kDuration, or sooner when a newer one replaces it, so a caller
    // must not keep the plain pointer.
    auto *bar = new SnackBar(window, title, message);
    bar->show();
    bar->raise();
    return bar;
}

SnackBar::SnackBar(QWidget *window, const QString &title, const QString &message)
    : QFrame(window)
    , m_title(title)
    , m_message(message)
{
    setObjectName(QStringLiteral("SnackBar"));
    // Clicks go through to whatever the bar covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const AppColorScheme &colors = appThemeProvider().value().colors();
    setStyleSheet(QStringLiteral("#SnackBar { background: %1; border-radius: 8px; } QLabel { color: %2; }")
                      .arg(colors.onSurface.name(), readableTextOn(colors.onSurface, colors.surface).name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("snackBarTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("snackBarMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    window->installEventFilter(this);
    place();
    QTimer::singleShot(kDuration, this, &QObject::deleteLater);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            place();
        // Dialogs opened later cover the bar; it stays on top while it lasts.
        if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    // A window 1000 wide gives the full 480; one 400 wide gives 400 - 48 = 352.
    const int width = std::min(kMaxWidth, window->width() - 2 * kSnackMargin);
    // The wrapped message makes the height depend on the width; the size hint serves when the
    // layout reports no such height.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kSnackMargin, width, height);
}
