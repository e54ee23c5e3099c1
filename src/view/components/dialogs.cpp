/*
 * Composes the standard cards from labels, text buttons and a scrolling message, opens them with
 * DialogOverlay::open() and wires their buttons to finish(). The alert and rich text functions
 * return the overlay at once, while showConfirmDialog() suspends until the result arrives.
 * watchGlobalAlert() ties the shared alert state to the rich text dialog, parsing the message into
 * coloured spans on the way. Buttons are connected only after open() has succeeded, because a
 * failed open has already deleted the card and the buttons in it.
 */
#include "view/components/dialogs.h"

#include "controller/provider/alert_notifier.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/app_theme.h"
#include "view/components/custom_dialog.h"
#include "view/components/shown_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace
{

StandardDialog *messageDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions)
{
    auto *dialog = new StandardDialog(title, content, actions);
    dialog->setMaximumWidth(720);
    return dialog;
}

// Upper bound for the message's preferred width; a longer line wraps.
constexpr int kMessageWidth = 640;

// A message taller than the window scrolls inside the card instead of being cut off.
class MessageScroll : public QScrollArea
{
public:
    explicit MessageScroll(QLabel *label)
    {
        setWidget(label);
        // The label follows the viewport's width and so rewraps with it; with the horizontal bar
        // off, text beyond the edge could not be reached.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setBackgroundRole(QPalette::NoRole);
        viewport()->setAutoFillBackground(false);
        // setWidget() switches this on, so it must be switched off after that call for the card to
        // show through.
        label->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    }
    QSize sizeHint() const override
    {
        auto *label = static_cast<QLabel *>(widget());
        // A label that would like 900 pixels is measured at 640; with a bar 14 wide the hint is
        // 654 by the height the text needs at 640.
        const int width = std::min(label->sizeHint().width(), kMessageWidth);
        // Room for the scroll bar, so a message that fits never wraps differently and scrolls.
        const int bar = verticalScrollBar()->sizeHint().width();
        return { width + bar, label->heightForWidth(width) + 2 };
    }
    // Two lines are enough, so a layout may shrink the message in a low window and leave the rest
    // to scrolling.
    QSize minimumSizeHint() const override { return { 120, fontMetrics().height() * 2 }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Qt's as-needed rule shows the bar for a message that fits exactly; decide from the
        // message's height at the full width instead.
        const int fullWidth = event->size().width() - 2 * frameWidth();
        const bool fits = widget()->heightForWidth(fullWidth) <= event->size().height() - 2 * frameWidth();
        setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        QScrollArea::resizeEvent(event);
    }
};

QLabel *plainLabel(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString cssColor(std::uint32_t argb)
{
    // Alpha becomes a fraction, as CSS wants it: 0x80FF0000 gives red 255 with an alpha of
    // 128/255, about 0.5.
    const QColor c = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

QPushButton *dialogTextButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(asWritten(text));
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The dialogs' cards are on the surface colour.
    // Hovered or focused, the button is tinted with its own colour, and the text reads on the tint too.
    const AppColorScheme &colors = appThemeProvider().value().colors();
    // The hover rule changes only the background, so one text colour serves both states: it is
    // chosen against the surface, then chosen again against the tint made from it.
    const QColor resting = legibleOn(colors.surface, colors.primary);
    const QColor tint = blended(colors.surface, resting, 40.0 / 255);
    const QColor primary = legibleOn(tint, resting);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }"
                                         "QPushButton:hover, QPushButton:focus { background: %2; border-radius: 6px; }")
                              .arg(primary.name(), tint.name()));
    return button;
}

DialogOverlay *showAlertDialog(
    const QString &buttonLabel, const QString &message, QWidget *context, const QString &title)
{
    auto *button = dialogTextButton(buttonLabel, "alertButton");
    auto *dialog = messageDialog(
        plainLabel(title, "alertTitle"), new MessageScroll(plainLabel(message, "alertMessage")), { button });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    // The overlay is the connection's context, so the lambda cannot run once its raw pointer is
    // dead.
    if (overlay)
        QObject::connect(button, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

QString richTextHtml(const QList<AnsiSpan> &spans, const QColor &defaultColor)
{
    // HTML would collapse runs of spaces; pre-wrap keeps the columns of terminal-like text while
    // long lines still wrap.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap;\">");
    for (const AnsiSpan &span : spans) {
        // Only the alpha counts here: 0x00FFFFFF is drawn in the default colour, not in white.
        const QString color = qAlpha(span.color) == 0 ? defaultColor.name(QColor::HexRgb) : cssColor(span.color);
        QString style = QStringLiteral("color:%1;").arg(color);
        if (qAlpha(span.backgroundColor) != 0)
            style += QStringLiteral("background-color:%1;").arg(cssColor(span.backgroundColor));
        // Escaping comes first; done after the replacement, it would turn the inserted breaks into
        // visible text.
        QString text = span.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
    }
    return html + QStringLiteral("</div>");
}

DialogOverlay *showRichTextDialog(
    QWidget *context, const QList<AnsiSpan> &spans, const std::optional<AlertOffer> &offer)
{
    const auto texts = localizationProvider().value();
    auto *content = new QLabel(richTextHtml(spans, appThemeProvider().value().colors().onSecondary));
    content->setObjectName(QStringLiteral("richText"));
    content->setTextFormat(Qt::RichText);
    content->setWordWrap(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *button = dialogTextButton(texts->ok(), "okButton");
    QList<QWidget *> actions { button };
    QPushButton *offerButton = nullptr;
    if (offer) {
        offerButton = dialogTextButton(offer->label, "offerButton");
        actions.append(offerButton);
    }
    auto *dialog = messageDialog(plainLabel(texts->notice(), "noticeTitle"), new MessageScroll(content), actions);
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    QObject::connect(button, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    if (offerButton) {
        // Without a set default, defaultButton() would search the row from its end and come to the
        // offer first.
        overlay->setDefaultButton(button);
        // The callback is copied into the lambda, since `offer` is a reference that need not live
        // until the click. finish() runs before it: the other way round, a dialog opened by the
        // callback would lose the focus when finish() restores the earlier one.
        QObject::connect(offerButton, &QPushButton::clicked, overlay, [overlay, accept = offer->accept] {
            overlay->finish(false);
            if (accept)
                accept();
        });
    }
    return overlay;
}

// Both parameters are taken by value, so the coroutine holds its own copies and does not depend on
// the caller's objects.
QCoro::Task<bool> showConfirmDialog(QString message, ConfirmOptions options)
{
    const auto texts = localizationProvider().value();
    auto *titleRow = new QWidget;
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plainLabel(options.title.value_or(texts->warning()), "confirmTitle"), 1);
    // Stays null when the option is off, as `cancel` does below; the connections check for that.
    QToolButton *close = nullptr;
    if (options.showCloseButton) {
        close = new QToolButton;
        close->setObjectName(QStringLiteral("closeButton"));
        close->setAutoRaise(true);
        close->setIcon(titleRow->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        row->addWidget(close, 0, Qt::AlignTop);
    }
    auto *proceed = dialogTextButton(options.proceedButtonText.value_or(texts->proceed()), "proceedButton");
    QList<QWidget *> actions { proceed };
    QPushButton *cancel = nullptr;
    if (options.cancelButtonText) {
        cancel = dialogTextButton(*options.cancelButtonText, "cancelButton");
        // Prepended so that proceed stays last in the row, where defaultButton() looks first.
        actions.prepend(cancel);
    }
    auto *dialog = messageDialog(titleRow, new MessageScroll(plainLabel(message, "confirmMessage")), actions);
    // A guarded pointer, because the window and the overlay with it may be destroyed while this
    // coroutine is suspended.
    QPointer<DialogOverlay> overlay = DialogOverlay::open(nullptr, dialog, { .dismissResult = false });
    if (!overlay) {
        appLogWarning(QStringLiteral("showConfirmDialog: no window to ask on"));
        // open() has already deleted the card, so nothing is left to clean up, and the caller gets
        // its answer without a suspension.
        co_return false;
    }
    QObject::connect(proceed, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    if (close)
        QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    if (cancel)
        QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    // Resumes also when the overlay is destroyed unanswered, with the dismiss result false. The
    // overlay may be gone by then, so only the result is used afterwards.
    const QVariant result = co_await DialogOverlay::result(overlay);
    co_return result.toBool();
}

void watchGlobalAlert(QWidget *page)
{
    const auto showWaiting = [page] {
        AlertNotifier &alert = globalAlertProvider();
        // The signal tells of a change, not of a raised alert, so a state with nothing to show
        // ends here.
        if (!alert.value().show)
            return;
        // The theme is read anew for each alert, and a fresh parser carries no colours over from
        // the message before.
        AnsiParser parser(appThemeProvider().value().isDark());
        parser.parse(alert.value().message);
        const std::optional<AlertOffer> offer = alert.value().offer;
        showRichTextDialog(page, parser.spans, offer);
        alert.clearAlert();
    };
    // `page` is the context object: the connection ends with it, so the captured pointer stays
    // valid in each call. The direct call afterwards picks up an alert raised before the
    // connection existed.
    QObject::connect(&globalAlertProvider(), &AlertNotifier::changed, page, showWaiting);
    showWaiting();
}
