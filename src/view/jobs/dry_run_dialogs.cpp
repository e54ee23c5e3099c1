/*
 * Runs a dry run behind a progress dialog and shows how it ended. dryRunSync() is the way in: it
 * opens the progress dialog, awaits a DryRunSession, closes the dialog and then picks the report,
 * the error log or a failure notice, or nothing after a cancel. The report has one block for each
 * result, with a link that opens that result's log in a second dialog. The user may close the
 * window during the wait, so code that runs later reaches it through a QPointer.
 */
#include "view/jobs/dry_run_dialogs.h"

#include "l10n/localization_notifier.h"
#include "util/file_size_formatter.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/progress_ring.h"
#include "view/components/text_label.h"
#include "view/jobs/run_sync_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int kReportWidth = 520;
constexpr int kReportMaxHeight = 420;

// Wraps finished content: the height is measured here, so whatever is added to the content
// afterwards is not counted. The scroll area becomes the owner of the content.
QScrollArea *scrolling(QWidget *content, const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the content's background filling on; done
    // earlier, it would be undone.
    content->setAutoFillBackground(false);
    scroll->setMinimumWidth(kReportWidth);
    // Content 200 high gives a minimum of 204 and needs no scrolling; content 600 high is held to
    // 420 and scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height() + 4, kReportMaxHeight));
    return scroll;
}

// A link-like label: blue, underlined, a hand over it.
class LinkLabel : public QLabel
{
public:
    LinkLabel(const QString &text, std::function<void()> onTap)
        : QLabel(text)
        , m_onTap(std::move(onTap))
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0x21, 0x96, 0xF3));
        setPalette(p);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base class handles the event first, as the callback may open a dialog. An empty
        // callback is skipped.
        QLabel::mouseReleaseEvent(event);
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

void showFailureNotice(QWidget *context, const QString &text)
{
    const QList<AnsiSpan> spans { AnsiSpan { QStringLiteral("\n\nError: ") + text, AnsiParser::red } };
    showRichTextDialog(context, spans);
}

} // namespace

// Gives one line of text for each entry, in the order they are shown. For 3 transfers of 8 files
// the fourth reads "3/8(37.5%) files will be transferred".
QStringList dryRunReportLines(const DryRunResult &r, const QString &dstFs)
{
    // No files at all counts as 0 percent, which avoids dividing by zero; the casts to double keep
    // the fraction.
    const double percent = r.totalFiles == 0 ? 0.0 : double(r.transfers) / double(r.totalFiles) * 100.0;
    return {
        QStringLiteral("On the '") + dstFs,
        FileSizeFormatter::readableFileSize(std::int64_t(r.bytes)) + QStringLiteral(" will be transferred"),
        QStringLiteral("%1 files, %2 dirs will be deleted").arg(r.deletes).arg(r.deletedDirs),
        QStringLiteral("%1/%2(%3%) files will be transferred")
            .arg(r.transfers)
            .arg(r.totalFiles)
            .arg(QString::number(percent, 'f', 1)),
        QStringLiteral("Elapsed Time: ") + QString::number(r.elapsedTime, 'f', 2),
    };
}

// Returns the dialog body without opening it. Cancel only runs the callback, so closing the dialog
// is the callback's task.
QWidget *buildDryRunProgressDialog(const Job &parent, std::function<void()> onCancel)
{
    const auto texts = localizationProvider().value();
    // A job without a type is titled as a one-way sync.
    const bool bisync = parent.type.valueOr(Job::kOneWaySync) == Job::kBidirectionalSync;
    auto *title = textLabel(texts->dryRun() + QStringLiteral(" - ") + (bisync ? texts->bisyncJob() : texts->syncJob()),
        { .name = "dryRunTitle", .wrap = true });
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *ring = new ProgressRing(2, 20);
    ring->setObjectName(QStringLiteral("dryRunProgress"));
    row->addWidget(ring);
    row->addWidget(textLabel(texts->runningSyncJobPleaseWait(), { .name = "dryRunWaitText", .wrap = true }), 1);
    auto *cancel = dialogTextButton(texts->cancel(), "dryRunCancelButton");
    QObject::connect(cancel, &QPushButton::clicked, cancel, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    return new StandardDialog(title, content, { cancel });
}

DialogOverlay *showDryRunDetails(QWidget *context, const QStringList &logDetails)
{
    const auto texts = localizationProvider().value();
    const AppTheme theme = appThemeProvider().value();
    // The colours for dark or light are fixed when the text is made; an open dialog does not
    // follow a change of theme.
    auto *text = new QLabel(richTextHtml(styledLog(logDetails, theme.isDark()), theme.colors().onSecondary));
    text->setObjectName(QStringLiteral("dryRunDetailsText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *close = dialogTextButton(texts->close(), "dryRunDetailsCloseButton");
    auto *dialog = new StandardDialog(textLabel(texts->details(), { .name = "dryRunDetailsTitle", .wrap = true }),
        scrolling(text, "dryRunDetailsScroll"), { close });
    dialog->setMaximumWidth(760);
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    // Without an overlay there is nothing to close, and the caller gets null. The overlay is the
    // context object, so the connection ends with it.
    if (overlay)
        QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

DialogOverlay *showCombinedDryRunResultDialog(
    QWidget *context, const QList<DryRunResult> &results, const QList<SyncRunPlan> &setups)
{
    const auto texts = localizationProvider().value();
    auto *blocks = new QWidget;
    blocks->setObjectName(QStringLiteral("dryRunBlocks"));
    auto *column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(0);
    // A link can be clicked long after this function returned, so it holds a guarded pointer that
    // turns null if the window is destroyed.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const DryRunResult &result = results[i];
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("dryRunBlock"));
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // Results and setups are paired by index; a result without a setup is shown with an empty
        // destination.
        const QString dstFs = i < setups.size() ? setups[i].dstFs : QString();
        for (const QString &line : dryRunReportLines(result, dstFs))
            // No alignment flag: an aligned label gets its narrow preferred width, and a
            // wrapped one then overlaps the next line at the height it was given.
            lines->addWidget(textLabel(line, { .name = "dryRunLine", .wrap = true }));
        lines->addSpacing(5);
        // The log is captured by value, because `results` is only a reference and may be gone by
        // the time of the click.
        auto *link = new LinkLabel(QStringLiteral("> ") + texts->seeDetails(),
            [window, details = result.logDetails] { showDryRunDetails(window, details); });
        link->setObjectName(QStringLiteral("dryRunSeeDetails"));
        lines->addWidget(link, 0, Qt::AlignLeft);
        column->addWidget(block);
        // A gap between blocks only, none after the last.
        if (i + 1 < results.size())
            column->addSpacing(20);
    }
    // Takes up spare height, so that a few short blocks stay together at the top.
    column->addStretch();
    auto *ok = dialogTextButton(texts->ok(), "dryRunOkButton");
    auto *dialog = new StandardDialog(textLabel(texts->dryRun(), { .name = "dryRunReportTitle", .wrap = true }),
        scrolling(blocks, "dryRunReportScroll"), { ok });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    if (overlay)
        QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

// The job, its children and the environment come by value, so the coroutine owns them across the
// wait. `context` is a bare pointer and is used only before the first suspension.
QCoro::Task<DryRunOutcome> dryRunSync(
    QWidget *context, std::optional<Job> job, QList<Job> childJobs, DryRunEnvironment environment)
{
    // Without a job no dialog opens, and the caller sees the same end as after a cancel.
    if (!job) {
        DryRunOutcome nothing;
        nothing.end = DryRunOutcome::End::cancelled;
        co_return nothing;
    }
    QPointer<QWidget> window = context ? context->window() : nullptr;
    auto *session = new DryRunSession(std::move(environment));
    // The Cancel callback is needed to build the body, but the overlay exists only after the body
    // does. This shared slot starts out null and is filled once the overlay is open; the callback
    // reads it at the click.
    const auto holder = std::make_shared<QPointer<DialogOverlay>>();
    QWidget *body = buildDryRunProgressDialog(*job, [session, holder] {
        session->cancel();
        if (*holder)
            (*holder)->finish(false);
    });
    // A click beside the dialog must not end the run, so only Cancel and Escape are left to the
    // user.
    QPointer<DialogOverlay> progress = DialogOverlay::open(window, body, { .barrierDismissible = false });
    *holder = progress;
    // Escape closes the progress dialog as Cancel does.
    if (progress)
        QObject::connect(progress, &DialogOverlay::finished, session, [session] { session->cancel(); });

    // The event loop goes on during the wait, so the dialog or the window may be gone afterwards;
    // `progress` and `window` are QPointers for that reason.
    DryRunOutcome outcome = co_await session->run(*job, childJobs);
    // Deleted from the event loop and not on the spot, so the pointer held by the dialog's
    // handlers stays valid while the dialog is closed below.
    session->deleteLater();
    if (progress) {
        // Closing it now is not a cancel.
        QObject::disconnect(progress, &DialogOverlay::finished, nullptr, nullptr);
        progress->finish(false);
    }
    switch (outcome.end) {
    case DryRunOutcome::End::cancelled: break;
    case DryRunOutcome::End::report: showCombinedDryRunResultDialog(window, outcome.results, outcome.setups); break;
    case DryRunOutcome::End::errorLog: {
        // Copied out of the outcome, since the timer fires after the coroutine has gone on to
        // return it.
        const QList<AnsiSpan> spans = outcome.errorResult.spans;
        // The progress dialog is gone from the window first.
        QTimer::singleShot(0, window, [window, spans] { showRichTextDialog(window, spans); });
        break;
    }
    case DryRunOutcome::End::failure: {
        // A configuration error takes precedence; failureText is used only without one.
        const QString text = outcome.configError ? syncJobConfigErrorText(*outcome.configError) : outcome.failureText;
        // The window is the timer's context, so the notice is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, window, [window, text] { showFailureNotice(window, text); });
        break;
    }
    }
    // The caller gets the outcome for each kind of end, though the user has been shown it already,
    // and must not report it again.
    co_return outcome;
}

// Fills in the environment of the running process. Whether the theme is dark is read once, at the
// start of the run.
QCoro::Task<DryRunOutcome> dryRunSync(QWidget *context, std::optional<Job> job, QList<Job> childJobs)
{
    DryRunEnvironment environment = DryRunEnvironment::ofProcess(appThemeProvider().value().isDark());
    co_return co_await dryRunSync(context, std::move(job), std::move(childJobs), std::move(environment));
}
