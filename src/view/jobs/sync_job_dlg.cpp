/*
 * Keeps one AddJobState behind a three-page editor and turns it into a stored job, a run or a dry
 * run. User actions change the state first; redraw() then rebuilds the storage and advanced pages
 * from it, while the filter page is built once and works on pointers into the state. A change of
 * step goes only through updateFrame(), which also derives from m_ready and m_busy whether the
 * actions can be pressed. The slow actions are coroutines: they hold a QPointer to the dialog, and
 * test it after a wait before touching members, because the dialog may be closed meanwhile. Both
 * ways of saving meet in storeJob(), while run() and dryRun() start from runnableConfigJson().
 */
#include "view/jobs/sync_job_dlg.h"

#include "controller/api_job_calls.h"
#include "controller/connection_controller.h"
#include "controller/engine_services.h"
#include "controller/job_runner.h"
#include "controller/saved_jobs.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/draggable_dialog.h"
#include "view/components/outlined_button.h"
#include "view/components/shown_text.h"
#include "view/components/text_label.h"
#include "view/jobs/advanced_settings_page.h"
#include "view/jobs/configure_storage_page.h"
#include "view/jobs/dry_run_dialogs.h"
#include "view/jobs/filter_settings_page.h"
#include "view/jobs/run_sync_dialog.h"
#include "view/jobs/step_indicator.h"
#include "view/jobs/sync_job_pages.h"
#include "view/mount_and_sync/remote_folder_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Enters the size sums below: the step column is (800 - 2 * 16) / 4 = 192 wide and the note above
// the pages 610 - 568 - 16 = 26 high.
constexpr int kDialogMargin = 16;

// Holds the one picker shared by all editors. It starts as an empty function, which pickFolder()
// takes as the sign to open RemoteFolderDialog; the reference returned lets the test hook assign
// to it.
SyncJobDlg::FolderPicker &syncFolderPicker()
{
    static SyncJobDlg::FolderPicker picker;
    return picker;
}

// A plain QFrame line is painted with the palette's WindowText colour, so the theme's divider
// colour has to go into that role rather than into Window.
QFrame *stepDividerLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("stepDivider"));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, appThemeProvider().value().colors().divider);
    line->setPalette(palette);
    return line;
}

// The title of a number field, as the error names it: without its closing " :".
QString fieldName(QString title)
{
    // Trimming first makes the colon the last character even if blanks follow it; the second trim
    // takes the blank that stood before it. "Retries : " becomes "Retries :", then "Retries ",
    // then "Retries".
    title = title.trimmed();
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    return title.trimmed();
}

// Maps a field to the title its error message shows. The switch has no default, so a compiler that
// warns about unhandled enum values can point here when a field is added; a value outside the enum
// yields an empty title.
QString numberFieldTitle(NumberFieldError::Field field)
{
    const auto texts = localizationProvider().value();
    switch (field) {
    case NumberFieldError::Field::transfers: return texts->advancedSettings1Title();
    case NumberFieldError::Field::multiThreadStreams: return texts->advancedSettings2Title();
    case NumberFieldError::Field::checkers: return texts->advancedSettings3Title();
    case NumberFieldError::Field::retries: return texts->advancedSettings4Title();
    }
    return QString();
}

// Makes an empty scroll area; replaceScrolled() supplies the page later. The page is resized with
// the viewport and there is no horizontal bar, so contents wider than the viewport would be cut
// off. The viewport paints no background of its own, which lets the container around it show
// through.
QScrollArea *pageScroll(const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Puts `content` into the scroll area and keeps the reader where they were. The old page
// goes once the event loop is back: the press that asked for the new one (Remove, a
// direction) is still being handled by a button on it, and a button deleted under its own
// mouse release corrupts the heap.
void replaceScrolled(QScrollArea *scroll, QWidget *content)
{
    // Has to be read before the old page is taken out: without a page the bar's range shrinks and
    // the position is lost.
    const int position = scroll->verticalScrollBar()->value();
    content->setAutoFillBackground(false);
    // takeWidget() hands the old page over to this function. Calling setWidget() with the old page
    // still inside would delete it at once, which is what the deferred deletion avoids. On the
    // first call there is no old page and the block is skipped.
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(content);
    // The bar limits the value to its range, so a new page that is shorter than the old position
    // leaves the reader at its end.
    scroll->verticalScrollBar()->setValue(position);
}

} // namespace

// Affects the editors already open too, since the picker is looked up anew with each pick.
void SyncJobDlg::setFolderPickerForTesting(FolderPicker picker)
{
    syncFolderPicker() = std::move(picker);
}

// The order matters. The state comes first because buildFrame() passes pointers into it to the
// filter page; the frame and the button bar must both exist before redraw(), which fills the
// scroll areas and updates the buttons. The current connection is read once, here, so a later
// switch of connection does not reach this editor's state.
SyncJobDlg::SyncJobDlg(
    SyncJobDlgType dlgType, std::optional<Job> job, std::function<void()> refreshJobs, int tabIndex, QWidget *parent)
    : QWidget(parent)
    , m_state(
          std::make_shared<AddJobState>(dlgType, std::move(job), connectionControllerProvider().currentConnection()))
    , m_refreshJobs(std::move(refreshJobs))
{
    setObjectName(QStringLiteral("SyncJobDlg"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildFrame());
    column->addSpacing(kDialogMargin);
    column->addWidget(buildButtonBar());
    // The frame's widgets are kept and only get new texts, whereas the storage and advanced pages
    // are made anew and pick up the language as they are built.
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        retranslateFrame();
        redraw();
    });
    // The pages draw their glyphs and grey texts in the theme's colours.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &SyncJobDlg::redraw);
    // Draws the pages before the state is set up, so the page pointers behind the accessors are
    // set from the start. The action buttons stay disabled until initialize() sets m_ready.
    redraw();
    // A QCoro task runs at once up to its first real wait. The add and standalone forms wait for
    // nothing, so they are ready, and have emitted ready(), before the constructor returns; a
    // caller has to look at isReady() before waiting for the signal.
    fireAndForget(initialize(tabIndex), QStringLiteral("SyncJobDlg initialize"));
}

// Fills the state according to the form: from the stored job for edit, otherwise from defaults and
// the explorer's panes. The local shared_ptr keeps the state alive while it loads even if the
// dialog is destroyed, and the QPointer tells afterwards whether there is still a dialog to draw.
QCoro::Task<> SyncJobDlg::initialize(int tabIndex)
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    if (state->dlgType() == SyncJobDlgType::edit) {
        // A loading that ended half-way may have restored some rules already.
        co_await AddJobState::loadJobData(state);
        if (!self)
            co_return;
        // redraw() does not rebuild the filter page, so it must be told separately that the rules
        // behind its pointers have changed.
        m_filterPage->reload();
    } else {
        // Defaults first, then the pane given by tabIndex seeds the locations.
        state->initializeNewJob(QDateTime::currentDateTime());
        const SyncItemsInfo &panes = SyncItemsInfo::instance();
        state->initializeTabInfo(panes.viewCount, panes.panels, tabIndex);
    }
    // Set before redraw(), whose updateFrame() enables the actions from this flag, and before
    // ready(), so that a listener finds the editor usable.
    m_ready = true;
    redraw();
    Q_EMIT ready();
}

DialogOverlay *SyncJobDlg::show(
    QWidget *context, SyncJobDlgType dlgType, std::optional<Job> job, std::function<void()> refreshJobs, int tabIndex)
{
    auto *editor = new SyncJobDlg(dlgType, std::move(job), std::move(refreshJobs), tabIndex);
    // Kept as a callable rather than a string so that the title can be worked out again in the new
    // language when the localization changes.
    auto titleText = [dlgType] {
        const auto texts = localizationProvider().value();
        switch (dlgType) {
        case SyncJobDlgType::add: return texts->addJob();
        case SyncJobDlgType::edit: return texts->editJob();
        case SyncJobDlgType::standalone: return texts->sync();
        }
        return QString();
    };
    const DialogTitleRow title = makeDialogTitleRow(titleText(), "syncJobTitle", "syncJobCloseButton");
    // The title label is the connection's context, so the connection ends with the label and the
    // lambda cannot run on a deleted one.
    connect(&localizationProvider(), &LocalizationNotifier::changed, title.title,
        [label = title.title, titleText] { label->setText(titleText()); });
    auto *dialog = new CustomDialog(title.row, editor, {}, 12);
    QPointer<DialogOverlay> overlay = DraggableDialog::open(context, dialog, kWidth, kHeight);
    if (!overlay)
        return nullptr;
    // The only place where the overlay is set. An editor constructed directly has none, and
    // close() then does nothing.
    editor->m_overlay = overlay;
    connect(title.close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

// Builds the parts that outlive a redraw: the note, the step column and the stack of pages. The
// two scroll areas stay empty until redraw() fills them.
QWidget *SyncJobDlg::buildFrame()
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("syncJobFrame"));
    frame->setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note = textLabel(QString(), { .name = "changeConfirmedFields", .pixelSize = 13, .bold = false });
    // The note gets what the fixed page height and the lower margin leave: 26 + 568 + 16 adds up
    // to the frame's 610.
    m_note->setFixedHeight(kHeight - kPageHeight - kDialogMargin);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_note);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(kDialogMargin, 0, kDialogMargin, kDialogMargin);
    body->setSpacing(0);
    // Two eighths for the steps, six for the page.
    QWidget *steps = buildStepColumn();
    steps->setFixedWidth((kWidth - 2 * kDialogMargin) / 4);
    body->addWidget(steps);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("syncJobPages"));
    m_pages->setFixedHeight(kPageHeight);
    const QMargins inside(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    m_storageScroll = pageScroll("configureStoragePage");
    m_advancedScroll = pageScroll("advancedSettingsPage");
    // The page receives addresses inside m_state, not copies. They hold because m_state is never
    // pointed at another object after construction.
    m_filterPage = new FilterSettingsPage(&m_state->filterSettings, &m_state->options);
    m_filterPage->setObjectName(QStringLiteral("filteringSettingsPage"));
    // The order added is the order of the steps: updateFrame() shows index currentStep - 1, so
    // step 3 shows index 2, the filter page.
    m_pages->addWidget(new CustomContainerInDlg(std::nullopt, std::nullopt, inside, m_storageScroll));
    m_pages->addWidget(new CustomContainerInDlg(std::nullopt, std::nullopt, inside, m_advancedScroll));
    m_pages->addWidget(new CustomContainerInDlg(std::nullopt, std::nullopt, inside, m_filterPage));
    body->addWidget(m_pages, 6);
    column->addLayout(body);
    return frame;
}

QWidget *SyncJobDlg::buildStepColumn()
{
    const auto texts = localizationProvider().value();
    auto *steps = new QWidget;
    steps->setObjectName(QStringLiteral("stepColumn"));
    auto *column = new QVBoxLayout(steps);
    column->setContentsMargins(0, 0, kDialogMargin, 0);
    column->setSpacing(0);
    // Step n takes entry n - 1, so there must be at least kStepCount titles, in the same order as
    // in retranslateFrame() and in the page stack.
    const QString titles[] = { texts->configureStorage(), texts->advancedSettings(), texts->filteringSettings() };
    for (int step = 1; step <= AddJobState::kStepCount; ++step) {
        if (step > 1)
            column->addSpacing(20);
        auto *indicator = new StepIndicator(step, titles[step - 1], step == m_state->currentStep);
        m_indicators.append(indicator);
        column->addWidget(indicator);
        column->addWidget(stepDividerLine());
    }
    column->addStretch(1);
    return steps;
}

// Creates the buttons of all forms and steps at once; updateFrame() later hides those that do not
// apply. They start without text, which retranslateFrame() sets at the end.
QWidget *SyncJobDlg::buildButtonBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("syncJobButtonBar"));
    bar->setFixedWidth(kWidth);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The buttons belong to the dialog, so it is there whenever one is pressed.
    auto barButton = [](const char *name, std::function<void()> action) {
        auto *button = new CustomFilledButton(std::move(action), std::nullopt, QString());
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_cancel = barButton("syncJobCancelButton", [this] { close(); });
    row->addWidget(m_cancel);
    m_saveToJobs = barButton("saveToJobsButton", [this] { saveToJobs(); });
    row->addWidget(m_saveToJobs);
    row->addStretch(1);
    // A click handler cannot wait for a coroutine, so the dry run, the save and the run are handed
    // to fireAndForget() with a name for the task.
    m_dryRun
        = barButton("syncJobDryRunButton", [this] { fireAndForget(dryRun(), QStringLiteral("SyncJobDlg dry run")); });
    row->addWidget(m_dryRun);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("buttonBarSeparator"));
    line->setFixedSize(1, 20);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, QColor(0x9e, 0x9e, 0x9e));
    line->setPalette(linePalette);
    row->addWidget(line);
    auto *previous = new OutlinedButton(QString());
    previous->setCursor(Qt::PointingHandCursor);
    previous->setObjectName(QStringLiteral("syncJobPreviousButton"));
    connect(previous, &QPushButton::clicked, this, &SyncJobDlg::previous);
    m_previous = previous;
    row->addWidget(m_previous);
    m_next = barButton("syncJobNextButton", [this] { next(); });
    row->addWidget(m_next);
    m_save = barButton("syncJobSaveButton", [this] { fireAndForget(save(), QStringLiteral("SyncJobDlg save")); });
    row->addWidget(m_save);
    m_run = barButton("syncJobRunButton", [this] { fireAndForget(run(), QStringLiteral("SyncJobDlg run")); });
    row->addWidget(m_run);
    // Also writes to the note and the step indicators, so buildFrame() must have run before this
    // bar is built.
    retranslateFrame();
    return bar;
}

// Sets the texts of the widgets that are never rebuilt. It must leave the state and the step
// alone, as it also runs when the language changes in the middle of an edit.
void SyncJobDlg::retranslateFrame()
{
    const auto texts = localizationProvider().value();
    m_note->setText(QStringLiteral("* ") + texts->changeConfirmedFields());
    const QString titles[] = { texts->configureStorage(), texts->advancedSettings(), texts->filteringSettings() };
    for (int i = 0; i < m_indicators.size(); ++i)
        m_indicators[i]->setTitle(titles[i]);
    m_cancel->setText(asWritten(texts->cancel()));
    m_saveToJobs->setText(asWritten(texts->saveToJobs()));
    m_dryRun->setText(asWritten(texts->dryRun()));
    m_previous->setText(asWritten(texts->previous()));
    m_next->setText(asWritten(texts->next()));
    m_save->setText(asWritten(texts->save()));
    m_run->setText(asWritten(texts->run()));
}

// Brings the frame in line with the state without replacing a page, so fields keep their focus and
// contents. Steps 1 and 2 offer Next; step 3 offers Run in the standalone form and Save in the add
// and edit forms.
void SyncJobDlg::updateFrame()
{
    const AddJobState &state = *m_state;
    const bool standalone = state.dlgType() == SyncJobDlgType::standalone;
    const bool lastStep = state.currentStep == AddJobState::kStepCount;
    for (StepIndicator *indicator : std::as_const(m_indicators))
        indicator->setCurrent(indicator->step() == state.currentStep);
    m_pages->setCurrentIndex(state.currentStep - 1);
    m_saveToJobs->setVisible(standalone);
    m_next->setVisible(!lastStep);
    m_save->setVisible(lastStep && !standalone);
    m_run->setVisible(lastStep && standalone);
    m_previous->setEnabled(state.currentStep > 1);
    // A disabled Previous fades to 30 %.
    if (m_previous->isEnabled()) {
        // Removing the effect also deletes it, so the next disabling finds none and creates a new
        // one. The check in the other branch keeps repeated updates on step 1 from replacing an
        // effect that is already in place.
        m_previous->setGraphicsEffect(nullptr);
    } else if (!m_previous->graphicsEffect()) {
        auto *faded = new QGraphicsOpacityEffect(m_previous);
        faded->setOpacity(0.3);
        m_previous->setGraphicsEffect(faded);
    }
    // Before loading ends the state is incomplete, and during an action a second one must not
    // start. Cancel, Next and Previous are left out, so the user can still look through the steps
    // or leave.
    const bool actionsFree = m_ready && !m_busy;
    for (QPushButton *action : { m_saveToJobs, m_dryRun, m_save, m_run })
        action->setEnabled(actionsFree);
}

// Replaces the pages of steps 1 and 2 with new ones built from the state. Widgets obtained from
// the old pages, such as jobNameField() or numberField(), must not be kept across this call. What
// the user entered survives only as far as it is in the state.
void SyncJobDlg::redraw()
{
    const QColor text = syncJobPages::onPage();
    m_storagePage = new ConfigureStoragePage(this);
    syncJobPages::setColor(m_storagePage, text);
    replaceScrolled(m_storageScroll, m_storagePage);
    m_advancedPage = new AdvancedSettingsPage(this);
    // A toggled option calls for updateFrame() alone; the page that sent the signal stays in
    // place.
    connect(m_advancedPage, &AdvancedSettingsPage::optionToggled, this, &SyncJobDlg::updateFrame);
    // The page that sends this signal is itself replaced by the redraw. That works because
    // replaceScrolled() puts off the deletion until control is back in the event loop.
    connect(m_advancedPage, &AdvancedSettingsPage::restoreDefaultPressed, this, [this] {
        m_state->restoreDefault();
        redraw();
    });
    syncJobPages::setColor(m_advancedPage, text);
    replaceScrolled(m_advancedScroll, m_advancedPage);
    updateFrame();
}

// This and the accessors after it ask the current page, so their results are valid only until the
// next redraw().
QLineEdit *SyncJobDlg::jobNameField() const
{
    return m_storagePage->jobNameField();
}

QPushButton *SyncJobDlg::addDestinationButton() const
{
    return m_storagePage->addDestinationButton();
}

QRadioButton *SyncJobDlg::directionButton(int direction) const
{
    return m_storagePage->directionButton(direction);
}

QStringList SyncJobDlg::storageRowTexts() const
{
    return m_storagePage->storageRowTexts();
}

QLineEdit *SyncJobDlg::numberField(NumberFieldError::Field field) const
{
    return m_advancedPage->numberField(field);
}

QCheckBox *SyncJobDlg::resyncBox() const
{
    return m_advancedPage->resyncBox();
}

QCheckBox *SyncJobDlg::checkSumBox() const
{
    return m_advancedPage->checkSumBox();
}

QCheckBox *SyncJobDlg::forceBox() const
{
    return m_advancedPage->forceBox();
}

QPushButton *SyncJobDlg::restoreDefaultButton() const
{
    return m_advancedPage->restoreDefaultButton();
}

// Works on the text in the field, which may differ from a valid number while the user types;
// steppedNumber() decides what comes of it. An unchanged result is not written back, since
// setText() would move the cursor and drop the undo history.
void SyncJobDlg::stepNumberField(NumberFieldError::Field field, int delta)
{
    QLineEdit *edit = numberField(field);
    if (!edit)
        return;
    const QString stepped = AddJobState::steppedNumber(edit->text(), delta);
    if (stepped != edit->text())
        edit->setText(stepped);
}

// Direction 1 is the one that depends on bidirectionAllowed(); a refused request leaves the state
// and the pages as they were. Other values are stored unchecked. The redraw covers step 2 as well,
// whose resync and force boxes depend on the direction.
void SyncJobDlg::setSyncDirection(int direction)
{
    if (direction == 1 && !m_state->bidirectionAllowed())
        return;
    m_state->syncDirection = direction;
    redraw();
}

// The index counts the extra destinations from 0 and does not include the main target: with two
// extras, 0 and 1 are accepted and 2 is ignored. Entries behind the removed one move up a place,
// so the rows are drawn again.
void SyncJobDlg::removeDestination(int index)
{
    if (index < 0 || index >= m_state->extraDestinations.size())
        return;
    m_state->extraDestinations.removeAt(index);
    redraw();
}

// The strings are taken by value because a coroutine can outlive the caller's arguments; a
// reference could dangle while the picker is open.
QCoro::Task<FileItemPtr> SyncJobDlg::pickFolder(QString remoteName, QString initialPath)
{
    if (syncFolderPicker())
        co_return co_await syncFolderPicker()(this, std::move(remoteName), std::move(initialPath));
    co_return co_await RemoteFolderDialog::pick(this, std::move(remoteName), std::move(initialPath), false);
}

// The pointers to members let the source and target rows share one routine; selectSource() and
// selectTarget() only name the two fields.
QCoro::Task<> SyncJobDlg::selectEndpoint(std::optional<QString> AddJobState::*remote, QString AddJobState::*path)
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    // A remote that is not set yet is passed on as an empty string. If the picker returns no
    // folder, both fields keep their old values.
    const FileItemPtr folder = co_await pickFolder(((*state).*remote).value_or(QString()), (*state).*path);
    if (!self || !folder)
        co_return;
    (*state).*remote = folder->Remote.value_or(QString());
    (*state).*path = AddJobState::pickedPath(folder->Path);
    redraw();
}

QCoro::Task<> SyncJobDlg::selectExtraDestination(int index)
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    if (index < 0 || index >= state->extraDestinations.size())
        co_return;
    // Copied out of the list, so what the picker starts from does not depend on a list that can
    // change during the wait. With index 1 of two entries and one removed meanwhile, the size is 1
    // and the check below drops the pick.
    const DestinationEntry entry = state->extraDestinations[index];
    const FileItemPtr folder = co_await pickFolder(entry.remote, entry.path);
    // The list may have changed while the picker was open; the entry is found by place.
    if (!self || !folder || index >= state->extraDestinations.size())
        co_return;
    state->extraDestinations[index].remote = folder->Remote.value_or(QString());
    state->extraDestinations[index].path = AddJobState::pickedPath(folder->Path);
    redraw();
}

// Appends an entry only after a pick, so a cancelled picker leaves no blank row behind.
QCoro::Task<> SyncJobDlg::addDestination()
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    if (!state->addDestinationAllowed())
        co_return;
    const FileItemPtr folder = co_await pickFolder(QString(), QString());
    if (!self || !folder || folder->Remote.value_or(QString()).isEmpty())
        co_return;
    // Reading Remote directly is allowed here because the check above has returned for a missing
    // as well as an empty one.
    state->extraDestinations.append(
        DestinationEntry { .remote = *folder->Remote, .path = AddJobState::pickedPath(folder->Path) });
    redraw();
}

// Stops at the last step: from step 2 it goes to 3, and on 3 it does nothing, even when called
// from code instead of the button. The order of the next calls puts the pages at their top before
// the new one is shown.
void SyncJobDlg::next()
{
    if (m_state->currentStep >= AddJobState::kStepCount)
        return;
    m_state->nextStep();
    resetScrollController();
    updateFrame();
}

void SyncJobDlg::previous()
{
    if (m_state->currentStep <= 1)
        return;
    m_state->previousStep();
    resetScrollController();
    updateFrame();
}

// Resets all three pages, not just the one shown, so a page visited earlier also opens at its top.
void SyncJobDlg::resetScrollController()
{
    m_storageScroll->verticalScrollBar()->setValue(0);
    m_advancedScroll->verticalScrollBar()->setValue(0);
    m_filterPage->resetScrollPosition();
}

// Turns the exceptions thrown for bad input into an alert and an empty result, so callers only
// have to test for a value. The alert is already open when they get none, and they should not add
// another.
std::optional<QString> SyncJobDlg::configJsonOrReport()
{
    try {
        const QString configJson = m_state->buildConfigJson();
        // The limits as the engine will read them: a size of "abc" would be sent as "abcM",
        // which it refuses only once the run starts.
        m_state->options.withEngineLimits();
        // The value of withEngineLimits() is dropped on purpose: the call is made for the
        // exception it throws on a limit that cannot be used.
        return configJson;
    } catch (const SyncJobConfigError &error) {
        const auto texts = localizationProvider().value();
        appLogDebug(QStringLiteral("A limit the engine would refuse: ") + error.text());
        showAlertDialog(texts->ok(), syncJobConfigErrorText(error), this, texts->error());
        return std::nullopt;
    } catch (const NumberFieldError &error) {
        const auto texts = localizationProvider().value();
        appLogDebug(QStringLiteral("Not a whole number in ") + fieldName(numberFieldTitle(error.field()))
            + QStringLiteral(": ") + error.text());
        // fieldName() removes the title's own colon, so the message has one colon between the
        // field and the explanation instead of two.
        showAlertDialog(texts->ok(),
            fieldName(numberFieldTitle(error.field())) + QStringLiteral(": ") + texts->notAWholeNumber(), this,
            texts->error());
        return std::nullopt;
    }
}

// The flags are tested before the configuration is built, so a press during another action is
// ignored silently instead of opening an error alert.
std::optional<QString> SyncJobDlg::runnableConfigJson()
{
    if (m_busy || !m_ready)
        return std::nullopt;
    return configJsonOrReport();
}

// Goes through updateFrame() so that the flag and the buttons cannot disagree. An action that sets
// it must clear it on each path where the dialog still exists, or the actions stay disabled.
void SyncJobDlg::setBusy(bool busy)
{
    m_busy = busy;
    updateFrame();
}

void SyncJobDlg::close()
{
    if (m_overlay)
        m_overlay->finish(false);
}

// Checks the name, the numbers and the filters, then writes the job. The result is true only if
// the job was stored, even when the editor vanished in the meantime. It does not test m_busy or
// m_ready itself; save() and saveToJobs() do so before they get here.
QCoro::Task<bool> SyncJobDlg::storeJob(bool callRefresh)
{
    const auto texts = localizationProvider().value();
    if (m_state->jobNameController.isEmpty()) {
        showAlertDialog(texts->ok(), texts->jobNameCannotBeEmpty(), this, texts->error());
        co_return false;
    }
    const std::optional<QString> configJson = configJsonOrReport();
    if (!configJson)
        co_return false;
    QPointer<SyncJobDlg> self(this);
    // The group and the refresh callback are made before the first wait, so the later steps can
    // finish without the dialog's members. What is stored is therefore the configuration as it
    // stood at this moment.
    const SavedJobGroup group = m_state->savedJobGroup(*configJson, QDateTime::currentDateTime());
    std::function<void()> refresh = callRefresh ? m_refreshJobs : std::function<void()>();
    setBusy(true);
    // A rule the engine cannot read ("[") would fail every run: the engine is asked now.
    const std::optional<QString> refused = co_await API::filtersRefusal(m_state->options.withEngineLimits());
    if (!self)
        co_return false;
    // A value means refusal and holds the engine's reason; no value means the filters were
    // accepted. Nothing has been written yet, so the editor is freed for a correction.
    if (refused) {
        appLogDebug(QStringLiteral("Filters the engine refuses: ") + *refused);
        setBusy(false);
        showAlertDialog(texts->ok(), texts->filtersRefused(*refused), this, texts->error());
        co_return false;
    }
    QString failure;
    SavedJobGroup::Ids ids;
    try {
        ids = co_await savedJobs().save(group);
    } catch (const DatabaseError &error) {
        failure = error.text();
    }
    if (!failure.isEmpty()) {
        // Logged before the dialog is tested, so a failure is recorded even if the editor was
        // closed during the write; the alert needs the dialog as its parent.
        appLog(QStringLiteral("error"), QStringLiteral("Failed to save the sync job - Error: ") + failure);
        if (self) {
            setBusy(false);
            showAlertDialog(texts->ok(), texts->jobNotSaved(failure), this, texts->error());
        }
        co_return false;
    }
    // Runs before the test of the dialog because the job is stored by now, and the list behind it
    // has to show that even if the editor is gone.
    if (refresh)
        refresh();
    if (!self)
        co_return true;
    // Busy ends before stored() is emitted, so a listener finds the editor idle. Closing comes
    // last, as it ends the dialog these lines still use.
    setBusy(false);
    Q_EMIT stored(ids.parentId);
    close();
    co_return true;
}

// Passes true so that the refresh callback runs after the job is stored; the Save to Jobs path
// passes false.
QCoro::Task<> SyncJobDlg::save()
{
    if (m_busy || !m_ready)
        co_return;
    co_await storeJob(true);
}

DialogOverlay *SyncJobDlg::saveToJobs()
{
    if (m_busy || !m_ready)
        return nullptr;
    const auto texts = localizationProvider().value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The field is given the address of the state's name, the same string storeJob() checks and
    // stores, so the name needs no handing over when the dialog ends.
    QLineEdit *field = syncJobPages::jobNameLineEdit(&m_state->jobNameController);
    field->setObjectName(QStringLiteral("saveToJobsNameField"));
    field->setMinimumWidth(320);
    column->addWidget(field);
    auto *cancel = dialogTextButton(texts->cancel(), "saveToJobsCancel");
    auto *saveButton = dialogTextButton(texts->save(), "saveToJobsSave");
    auto *title = textLabel(texts->jobName(), { .name = "saveToJobsTitle", .bold = false });
    auto *dialog = new CustomDialog(title, content, { cancel, saveButton });
    QPointer<DialogOverlay> overlay = DialogOverlay::open(this, dialog);
    if (!overlay)
        return nullptr;
    field->setFocus();
    connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QPointer<SyncJobDlg> self(this);
    // The name dialog is finished before storing begins. The editor is held by a QPointer because
    // this connection belongs to the overlay and does not by itself guarantee that the editor
    // still exists.
    connect(saveButton, &QPushButton::clicked, overlay, [overlay, self] {
        overlay->finish(true);
        if (self)
            fireAndForget(self->storeJob(false), QStringLiteral("SyncJobDlg save to jobs"));
    });
    return overlay;
}

// Hands the parent record and its children to the job runner. Nothing is read from the state after
// the records are built, so edits made while the engine answers do not change this run.
QCoro::Task<> SyncJobDlg::run()
{
    const std::optional<QString> configJson = runnableConfigJson();
    if (!configJson)
        co_return;
    QPointer<SyncJobDlg> self(this);
    const JobRunRecords records = m_state->runRecords(*configJson, QDateTime::currentDateTime());
    setBusy(true);
    // The editor stays open until the engine has answered: a start it refuses is told here,
    // with its reason, and the user can mend the job.
    QCoro::Task<RunSyncOutcome> starting = runSyncAndShowDialog(this, jobRunner(), records.parent, records.children);
    const RunSyncOutcome outcome = co_await std::move(starting);
    if (!self)
        co_return;
    // Frees the buttons first, because the editor remains open for another try when nothing was
    // started. One start is enough to close it.
    setBusy(false);
    if (outcome.anyStarted())
        close();
}

// Follows the same path as run() with records made for a dry run, but leaves the editor open
// whatever the outcome, so the user can adjust the job and go on to save or run it.
QCoro::Task<> SyncJobDlg::dryRun()
{
    const std::optional<QString> configJson = runnableConfigJson();
    if (!configJson)
        co_return;
    QPointer<SyncJobDlg> self(this);
    const JobRunRecords records = m_state->dryRunRecords(*configJson, QDateTime::currentDateTime());
    setBusy(true);
    co_await dryRunSync(this, records.parent, records.children);
    if (!self)
        co_return;
    setBusy(false);
    // Emitted after busy is cleared, so a listener can start the next action at once. An editor
    // destroyed during the dry run emits nothing.
    Q_EMIT dryRunFinished();
}
