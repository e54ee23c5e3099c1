#include "view/jobs/sync_job_dlg.h"
#include "view/components/text_label.h"

#include "controller/api_job_calls.h"
#include "controller/connection_controller.h"
#include "controller/engine_services.h"
#include "controller/fetch_remote_list.h"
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
#include "view/components/guarded_call.h"
#include "view/components/outlined_button.h"
#include "view/components/remote_icon.h"
#include "view/components/shown_text.h"
#include "view/components/wrapped_text_label.h"
#include "view/jobs/dry_run_dialogs.h"
#include "view/jobs/filter_settings_page.h"
#include "view/jobs/run_sync_dialog.h"
#include "view/jobs/step_indicator.h"
#include "view/mount_and_sync/remote_folder_dialog.h"
#include "view/tinted_icon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace
{

constexpr int kMargin = 16;
constexpr int kLabelBox = 100;
constexpr int kRowArea = 379;
constexpr int kPathText = 279;
constexpr int kButtonBox = 65;
constexpr int kIconBox = 25;
constexpr int kIconSize = 20;

SyncJobDlg::FolderPicker &folderPicker()
{
    static SyncJobDlg::FolderPicker picker;
    return picker;
}

QString glyph(const char *name)
{
    return QStringLiteral(":/assets/images/jobs/") + QLatin1String(name) + QStringLiteral(".svg");
}

QColor onPage()
{
    // The pages lie on the panel fill of CustomContainerInDlg.
    const AppColorScheme &colors = appThemeProvider().value().colors();
    return readableTextOn(colors.panel, colors.onSurface);
}

QColor greyOnPage()
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    return legibleOn(colors.panel, QColor(0x75, 0x75, 0x75));
}

void setColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A label that cuts its text with an ellipsis to the width it is given, on one line.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text)
        : m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        setMinimumWidth(80);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QString fullText() const { return m_full; }
    QSize sizeHint() const override { return { kPathText, QLabel::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 80, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// The job name field's filter: only the admitted characters stay, and no more than 80 of
// them; a character typed into a full field is dropped.
class JobNameValidator : public QValidator
{
public:
    explicit JobNameValidator(QLineEdit *field)
        : QValidator(field)
        , m_last(field->text())
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
    }

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!AddJobState::isJobNameCharacter(input[i]))
                continue;
            kept.append(input[i]);
            if (i < pos)
                ++keptBeforeCursor;
        }
        if (kept.size() > AddJobState::kJobNameMaxLength) {
            if (m_last.size() >= AddJobState::kJobNameMaxLength)
                return Invalid;
            kept.truncate(AddJobState::kJobNameMaxLength);
        }
        input = kept;
        pos = std::min<int>(keptBeforeCursor, int(kept.size()));
        return Acceptable;
    }

private:
    QString m_last;
};

QLineEdit *jobNameLineEdit(QString *name)
{
    auto *field = new QLineEdit;
    field->setValidator(new JobNameValidator(field));
    field->setText(AddJobState::filteredJobName(*name));
    field->setPlaceholderText(localizationProvider().value()->allowedCharacters());
    QObject::connect(field, &QLineEdit::textChanged, field, [name](const QString &text) { *name = text; });
    return field;
}

QFrame *divider()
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
    title = title.trimmed();
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    return title.trimmed();
}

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
    const int position = scroll->verticalScrollBar()->value();
    content->setAutoFillBackground(false);
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(content);
    scroll->verticalScrollBar()->setValue(position);
}

} // namespace

void SyncJobDlg::setFolderPickerForTesting(FolderPicker picker)
{
    folderPicker() = std::move(picker);
}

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
    column->addSpacing(kMargin);
    column->addWidget(buildButtonBar());
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        retranslateFrame();
        redraw();
    });
    // The pages draw their glyphs and grey texts in the theme's colours.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &SyncJobDlg::redraw);
    redraw();
    fireAndForget(initialize(tabIndex), QStringLiteral("SyncJobDlg initialize"));
}

QCoro::Task<> SyncJobDlg::initialize(int tabIndex)
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    if (state->dlgType() == SyncJobDlgType::edit) {
        // A loading that ended half-way may have restored some rules already.
        co_await AddJobState::loadJobData(state);
        if (!self)
            co_return;
        m_filterPage->reload();
    } else {
        state->initializeNewJob(QDateTime::currentDateTime());
        const SyncItemsInfo &panes = SyncItemsInfo::instance();
        state->initializeTabInfo(panes.viewCount, panes.panels, tabIndex);
    }
    m_ready = true;
    redraw();
    Q_EMIT ready();
}

DialogOverlay *SyncJobDlg::show(
    QWidget *context, SyncJobDlgType dlgType, std::optional<Job> job, std::function<void()> refreshJobs, int tabIndex)
{
    auto *editor = new SyncJobDlg(dlgType, std::move(job), std::move(refreshJobs), tabIndex);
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
    connect(&localizationProvider(), &LocalizationNotifier::changed, title.title,
        [label = title.title, titleText] { label->setText(titleText()); });
    auto *dialog = new CustomDialog(title.row, editor, {}, 12);
    QPointer<DialogOverlay> overlay = DraggableDialog::open(context, dialog, kWidth, kHeight);
    if (!overlay)
        return nullptr;
    editor->m_overlay = overlay;
    connect(title.close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

QWidget *SyncJobDlg::buildFrame()
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("syncJobFrame"));
    frame->setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note = textLabel(QString(), { .name = "changeConfirmedFields", .pixelSize = 13, .bold = false });
    m_note->setFixedHeight(kHeight - kPageHeight - kMargin);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_note);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(kMargin, 0, kMargin, kMargin);
    body->setSpacing(0);
    // Two eighths for the steps, six for the page.
    QWidget *steps = buildStepColumn();
    steps->setFixedWidth((kWidth - 2 * kMargin) / 4);
    body->addWidget(steps);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("syncJobPages"));
    m_pages->setFixedHeight(kPageHeight);
    const QMargins inside(kMargin, kMargin, kMargin, kMargin);
    m_storageScroll = pageScroll("configureStoragePage");
    m_advancedScroll = pageScroll("advancedSettingsPage");
    m_filterPage = new FilterSettingsPage(&m_state->filterSettings, &m_state->options);
    m_filterPage->setObjectName(QStringLiteral("filteringSettingsPage"));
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
    column->setContentsMargins(0, 0, kMargin, 0);
    column->setSpacing(0);
    const QString titles[] = { texts->configureStorage(), texts->advancedSettings(), texts->filteringSettings() };
    for (int step = 1; step <= AddJobState::kStepCount; ++step) {
        if (step > 1)
            column->addSpacing(20);
        auto *indicator = new StepIndicator(step, titles[step - 1], step == m_state->currentStep);
        m_indicators.append(indicator);
        column->addWidget(indicator);
        column->addWidget(divider());
    }
    column->addStretch(1);
    return steps;
}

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
    retranslateFrame();
    return bar;
}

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
        m_previous->setGraphicsEffect(nullptr);
    } else if (!m_previous->graphicsEffect()) {
        auto *faded = new QGraphicsOpacityEffect(m_previous);
        faded->setOpacity(0.3);
        m_previous->setGraphicsEffect(faded);
    }
    const bool actionsFree = m_ready && !m_busy;
    for (QPushButton *action : { m_saveToJobs, m_dryRun, m_save, m_run })
        action->setEnabled(actionsFree);
}

void SyncJobDlg::redraw()
{
    const QColor text = onPage();
    QWidget *storage = buildConfigureStorage();
    setColor(storage, text);
    replaceScrolled(m_storageScroll, storage);
    QWidget *advanced = buildAdvancedSettings();
    setColor(advanced, text);
    replaceScrolled(m_advancedScroll, advanced);
    updateFrame();
}

QWidget *SyncJobDlg::buildConfigureStorage()
{
    const auto texts = localizationProvider().value();
    AddJobState &state = *m_state;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("configureStorage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_storageRowTexts.clear();
    m_rowButtons.clear();
    QList<QWidget *> extraRows;

    m_jobNameField = nullptr;
    if (state.dlgType() != SyncJobDlgType::standalone) {
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(10);
        nameRow->addStretch(1);
        nameRow->addWidget(textLabel(QStringLiteral("* ") + texts->jobName() + QStringLiteral(" :"), { .bold = true }));
        m_jobNameField = jobNameLineEdit(&state.jobNameController);
        m_jobNameField->setObjectName(QStringLiteral("jobNameField"));
        m_jobNameField->setFixedWidth(kRowArea);
        nameRow->addWidget(m_jobNameField);
        column->addLayout(nameRow);
        auto *allowed = textLabel(
            texts->allowedCharacters(), { .name = "allowedCharactersNote", .pixelSize = 12, .bold = false });
        setColor(allowed, greyOnPage());
        column->addWidget(allowed, 0, Qt::AlignRight);
    }

    column->addWidget(buildSyncRow(texts->source(), state.source, state.sourcePathController,
                          guardedTask(this, &SyncJobDlg::selectSource, QStringLiteral("SyncJobDlg select source"))),
        0, Qt::AlignRight);
    column->addSpacing(15 - column->spacing());
    column->addWidget(
        buildSyncRow(texts->destination(), state.target, state.targetPathController,
            guardedTask(this, &SyncJobDlg::selectTarget, QStringLiteral("SyncJobDlg select destination"))),
        0, Qt::AlignRight);
    for (int i = 0; i < state.extraDestinations.size(); ++i) {
        const DestinationEntry &entry = state.extraDestinations[i];
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addStretch(1);
        QWidget *storage = buildSyncRow(texts->destination(), entry.remote, entry.path,
            guardedTask(this, &SyncJobDlg::selectExtraDestination, QStringLiteral("SyncJobDlg select destination"), i),
            true);
        extraRows.append(storage);
        row->addWidget(storage);
        auto *removeBox = new QWidget;
        removeBox->setFixedWidth(kButtonBox);
        auto *removeLayout = new QHBoxLayout(removeBox);
        removeLayout->setContentsMargins(0, 0, 0, 0);
        auto *remove = new CustomIconTextButton(tintedSvgIcon(glyph("delete_left"), onPage(), QSize(22, 22)),
            texts->remove(), guardedCall(this, &SyncJobDlg::removeDestination, i));
        remove->setObjectName(QStringLiteral("removeDestination%1").arg(i));
        m_rowButtons.append(remove);
        removeLayout->addWidget(remove);
        row->addWidget(removeBox);
        column->addLayout(row);
    }

    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(kLabelBox, 0, 0, 0);
    m_addDestination = new CustomFilledButton(
        guardedTask(this, &SyncJobDlg::addDestination, QStringLiteral("SyncJobDlg add destination")), std::nullopt,
        asWritten(texts->addDestination()));
    m_addDestination->setObjectName(QStringLiteral("addDestinationButton"));
    m_addDestination->setIcon(tintedSvgIcon(glyph("add_circle"), onPage(), QSize(kIconSize, kIconSize)));
    m_addDestination->setIconSize(QSize(kIconSize, kIconSize));
    QFont small = m_addDestination->font();
    small.setPixelSize(12);
    m_addDestination->setFont(small);
    m_addDestination->setEnabled(state.addDestinationAllowed());
    addRow->addWidget(m_addDestination);
    addRow->addStretch(1);
    column->addLayout(addRow);

    column->addSpacing(8);
    column->addWidget(
        textLabel(texts->syncDirection() + QLatin1Char(':'), { .name = "syncDirectionHeading", .bold = true }));
    auto *directions = new QHBoxLayout;
    m_directionGroup = new QButtonGroup(page);
    auto *oneWay = new QRadioButton(asWritten(texts->modifyingDestinationOnly()));
    oneWay->setObjectName(QStringLiteral("directionOneWay"));
    auto *both = new QRadioButton(asWritten(texts->bidirection()));
    both->setObjectName(QStringLiteral("directionBidirection"));
    m_directionGroup->addButton(oneWay, 0);
    m_directionGroup->addButton(both, 1);
    oneWay->setChecked(state.syncDirection == 0);
    both->setChecked(state.syncDirection == 1);
    both->setEnabled(state.bidirectionAllowed());
    connect(m_directionGroup, &QButtonGroup::idClicked, this, &SyncJobDlg::setSyncDirection);
    directions->addWidget(oneWay);
    directions->addSpacing(16);
    directions->addWidget(both);
    directions->addStretch(1);
    column->addLayout(directions);

    auto *createEmpty = new QCheckBox(asWritten(texts->createEmptyDir()));
    createEmpty->setObjectName(QStringLiteral("createEmptyDirBox"));
    createEmpty->setChecked(state.options.createEmptyDir);
    connect(createEmpty, &QCheckBox::toggled, this, [this](bool on) { m_state->options.createEmptyDir = on; });
    column->addWidget(createEmpty);

    // Select and Remove show their labels in boxes of 65 pixels; a longer label (German,
    // French) widens every box alike, and the path texts give the room.
    int buttonBox = kButtonBox;
    for (CustomIconTextButton *button : std::as_const(m_rowButtons))
        buttonBox = std::max(buttonBox, button->labelButton()->sizeHint().width());
    for (CustomIconTextButton *button : std::as_const(m_rowButtons))
        button->parentWidget()->setFixedWidth(buttonBox);
    for (QWidget *row : std::as_const(extraRows))
        row->setMaximumWidth(kLabelBox + kRowArea - (buttonBox - kButtonBox));

    column->addSpacing(25);
    auto *notice = new WrappedTextLabel(state.syncDirection == 1 ? texts->noticeBisync() : texts->noticeSync());
    notice->setObjectName(QStringLiteral("syncNotice"));
    QPalette noticePalette = notice->palette();
    noticePalette.setColor(
        QPalette::WindowText, legibleOn(appThemeProvider().value().colors().panel, QColor(0xd3, 0x2f, 0x2f)));
    notice->setPalette(noticePalette);
    column->addWidget(notice);
    column->addStretch(1);
    return page;
}

QWidget *SyncJobDlg::buildSyncRow(const QString &label, const std::optional<QString> &remote, const QString &path,
    std::function<void()> onSelect, bool isAddDestList)
{
    const QString remoteName = remote.value_or(QString());
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("syncRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *labelBox = textLabel(isAddDestList ? QString() : label + QLatin1Char(':'), { .bold = true });
    labelBox->setFixedWidth(kLabelBox);
    layout->addWidget(labelBox);

    auto *icon = new QLabel;
    icon->setFixedSize(kIconBox, kIconBox);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(remoteIcon(fetchRemoteListProvider().getRemoteItem(remoteName), kIconSize, kIconBox)
                        .pixmap(kIconBox, kIconBox));
    layout->addWidget(icon);
    layout->addSpacing(10);
    const QString shown = remoteName + QLatin1Char(':') + path;
    m_storageRowTexts.append(shown);
    auto *text = new ElidedLabel(shown);
    text->setObjectName(QStringLiteral("syncRowText"));
    text->setMaximumWidth(kPathText);
    layout->addWidget(text, 1);

    auto *selectBox = new QWidget;
    selectBox->setFixedWidth(kButtonBox);
    auto *selectLayout = new QHBoxLayout(selectBox);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    auto *select = new CustomIconTextButton(tintedSvgIcon(glyph("folder_open"), onPage(), QSize(22, 22)),
        localizationProvider().value()->select(), std::move(onSelect));
    select->setObjectName(QStringLiteral("selectButton"));
    m_rowButtons.append(select);
    selectLayout->addWidget(select);
    layout->addWidget(selectBox);
    // Narrower only when a scroll bar takes room: then the path gives way.
    row->setMaximumWidth(kLabelBox + kRowArea);
    return row;
}

QWidget *SyncJobDlg::buildAdvancedSettings()
{
    const auto texts = localizationProvider().value();
    AddJobState &state = *m_state;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("advancedSettings"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_numberFields = { nullptr, nullptr, nullptr, nullptr };
    m_resyncBox = m_forceBox = m_checkSumBox = nullptr;

    column->addWidget(textLabel(texts->performance() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    column->addWidget(buildNumberSetting(texts->advancedSettings1Title(), texts->advancedSettings1Subtitle(),
        &state.transfersController, NumberFieldError::Field::transfers));
    column->addWidget(buildNumberSetting(texts->advancedSettings2Title(), texts->advancedSettings2Subtitle(),
        &state.multiThreadStreamsController, NumberFieldError::Field::multiThreadStreams));
    column->addWidget(buildNumberSetting(texts->advancedSettings3Title(), texts->advancedSettings3Subtitle(),
        &state.checkersController, NumberFieldError::Field::checkers));

    column->addSpacing(35 - column->spacing());
    column->addWidget(textLabel(texts->safetyAndIntegrity() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    if (state.syncDirection == 1)
        column->addWidget(buildCheckSetting(
            texts->resyncToVerifyPathsAreValid(), texts->resyncSubTitle(), &state.options.resync, &m_resyncBox));
    column->addWidget(buildCheckSetting(texts->enableChecksumToCompareFiles(),
        texts->checkForFileChangesWithSizeAndChecksumIfAvailable(), &state.options.checkSum, &m_checkSumBox));
    if (state.syncDirection == 1)
        column->addWidget(
            buildCheckSetting(texts->forceSync(), texts->forceSyncSubTitle(), &state.options.force, &m_forceBox));

    column->addSpacing(35 - column->spacing());
    column->addWidget(textLabel(texts->errorControl() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    column->addWidget(buildNumberSetting(texts->advancedSettings4Title(), texts->advancedSettings4Subtitle(),
        &state.retriesController, NumberFieldError::Field::retries));

    column->addSpacing(16 - column->spacing());
    m_restoreDefault = new QPushButton(asWritten(texts->restoreDefault()));
    m_restoreDefault->setObjectName(QStringLiteral("restoreDefaultButton"));
    m_restoreDefault->setFlat(true);
    m_restoreDefault->setCursor(Qt::PointingHandCursor);
    m_restoreDefault->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
            .arg(legibleOn(appThemeProvider().value().colors().panel, appThemeProvider().value().colors().primary)
                     .name()));
    connect(m_restoreDefault, &QPushButton::clicked, this, [this] {
        m_state->restoreDefault();
        redraw();
    });
    column->addWidget(m_restoreDefault, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget *SyncJobDlg::buildNumberSetting(
    const QString &title, const QString &explanation, QString *text, NumberFieldError::Field field)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("numberSetting"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *titleLabel = new WrappedTextLabel(title);
    row->addWidget(titleLabel, 3);
    row->addSpacing(16);

    auto *fieldBox = new QHBoxLayout;
    fieldBox->setSpacing(2);
    auto *edit = new QLineEdit(*text);
    edit->setObjectName(QStringLiteral("numberField%1").arg(int(field)));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(edit, &QLineEdit::textChanged, edit, [text](const QString &value) { *text = value; });
    fieldBox->addWidget(edit, 1);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    const QColor arrowColor = onPage();
    for (const auto &[name, delta] : { std::pair { "arrow_up", 1 }, std::pair { "arrow_down", -1 } }) {
        auto *arrow = new QToolButton;
        arrow->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(int(field)));
        arrow->setFixedSize(kIconBox, 18);
        arrow->setAutoRaise(true);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setIcon(tintedSvgIcon(glyph(name), arrowColor, QSize(kIconSize, kIconSize)));
        arrow->setIconSize(QSize(kIconSize, kIconSize));
        connect(arrow, &QToolButton::clicked, this, [this, field, delta] { stepNumberField(field, delta); });
        arrows->addWidget(arrow);
    }
    fieldBox->addLayout(arrows);
    row->addLayout(fieldBox, 1);
    column->addLayout(row);
    auto *note = new WrappedTextLabel(explanation);
    QFont small = note->font();
    small.setPixelSize(12);
    note->setFont(small);
    setColor(note, greyOnPage());
    column->addWidget(note);
    m_numberFields[int(field)] = edit;
    return block;
}

QWidget *SyncJobDlg::buildCheckSetting(const QString &title, const QString &explanation, bool *flag, QCheckBox **box)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("checkSetting"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new WrappedTextLabel(title), 3);
    row->addSpacing(16);
    auto *quarter = new QHBoxLayout;
    quarter->addStretch(1);
    auto *check = new QCheckBox;
    check->setChecked(*flag);
    connect(check, &QCheckBox::toggled, this, [this, flag](bool on) {
        *flag = on;
        updateFrame();
    });
    quarter->addWidget(check);
    row->addLayout(quarter, 1);
    row->addSpacing(16);
    column->addLayout(row);
    auto *note = new WrappedTextLabel(explanation);
    QFont small = note->font();
    small.setPixelSize(12);
    note->setFont(small);
    setColor(note, greyOnPage());
    column->addWidget(note);
    *box = check;
    return block;
}

QRadioButton *SyncJobDlg::directionButton(int direction) const
{
    return m_directionGroup ? qobject_cast<QRadioButton *>(m_directionGroup->button(direction)) : nullptr;
}

QLineEdit *SyncJobDlg::numberField(NumberFieldError::Field field) const
{
    return m_numberFields.value(int(field));
}

QStringList SyncJobDlg::storageRowTexts() const
{
    return m_storageRowTexts;
}

void SyncJobDlg::stepNumberField(NumberFieldError::Field field, int delta)
{
    QLineEdit *edit = numberField(field);
    if (!edit)
        return;
    const QString stepped = AddJobState::steppedNumber(edit->text(), delta);
    if (stepped != edit->text())
        edit->setText(stepped);
}

void SyncJobDlg::setSyncDirection(int direction)
{
    if (direction == 1 && !m_state->bidirectionAllowed())
        return;
    m_state->syncDirection = direction;
    redraw();
}

void SyncJobDlg::removeDestination(int index)
{
    if (index < 0 || index >= m_state->extraDestinations.size())
        return;
    m_state->extraDestinations.removeAt(index);
    redraw();
}

QCoro::Task<FileItemPtr> SyncJobDlg::pickFolder(QString remoteName, QString initialPath)
{
    if (folderPicker())
        co_return co_await folderPicker()(this, std::move(remoteName), std::move(initialPath));
    co_return co_await RemoteFolderDialog::pick(this, std::move(remoteName), std::move(initialPath), false);
}

QCoro::Task<> SyncJobDlg::selectEndpoint(std::optional<QString> AddJobState::*remote, QString AddJobState::*path)
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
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
    const DestinationEntry entry = state->extraDestinations[index];
    const FileItemPtr folder = co_await pickFolder(entry.remote, entry.path);
    // The list may have changed while the picker was open; the entry is found by place.
    if (!self || !folder || index >= state->extraDestinations.size())
        co_return;
    state->extraDestinations[index].remote = folder->Remote.value_or(QString());
    state->extraDestinations[index].path = AddJobState::pickedPath(folder->Path);
    redraw();
}

QCoro::Task<> SyncJobDlg::addDestination()
{
    QPointer<SyncJobDlg> self(this);
    std::shared_ptr<AddJobState> state = m_state;
    if (!state->addDestinationAllowed())
        co_return;
    const FileItemPtr folder = co_await pickFolder(QString(), QString());
    if (!self || !folder || folder->Remote.value_or(QString()).isEmpty())
        co_return;
    state->extraDestinations.append(
        DestinationEntry { .remote = *folder->Remote, .path = AddJobState::pickedPath(folder->Path) });
    redraw();
}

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

void SyncJobDlg::resetScrollController()
{
    m_storageScroll->verticalScrollBar()->setValue(0);
    m_advancedScroll->verticalScrollBar()->setValue(0);
    m_filterPage->resetScrollPosition();
}

std::optional<QString> SyncJobDlg::configJsonOrReport()
{
    try {
        const QString configJson = m_state->buildConfigJson();
        // The limits as the engine will read them: a size of "abc" would be sent as "abcM",
        // which it refuses only once the run starts.
        m_state->options.withEngineLimits();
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
        showAlertDialog(texts->ok(),
            fieldName(numberFieldTitle(error.field())) + QStringLiteral(": ") + texts->notAWholeNumber(), this,
            texts->error());
        return std::nullopt;
    }
}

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
    const SavedJobGroup group = m_state->savedJobGroup(*configJson, QDateTime::currentDateTime());
    std::function<void()> refresh = callRefresh ? m_refreshJobs : std::function<void()>();
    setBusy(true);
    // A rule the engine cannot read ("[") would fail every run: the engine is asked now.
    const std::optional<QString> refused = co_await API::filtersRefusal(m_state->options.withEngineLimits());
    if (!self)
        co_return false;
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
        appLog(QStringLiteral("error"), QStringLiteral("Failed to save the sync job - Error: ") + failure);
        if (self) {
            setBusy(false);
            showAlertDialog(texts->ok(), texts->jobNotSaved(failure), this, texts->error());
        }
        co_return false;
    }
    if (refresh)
        refresh();
    if (!self)
        co_return true;
    setBusy(false);
    Q_EMIT stored(ids.parentId);
    close();
    co_return true;
}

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
    QLineEdit *field = jobNameLineEdit(&m_state->jobNameController);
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
    connect(saveButton, &QPushButton::clicked, overlay, [overlay, self] {
        overlay->finish(true);
        if (self)
            fireAndForget(self->storeJob(false), QStringLiteral("SyncJobDlg save to jobs"));
    });
    return overlay;
}

QCoro::Task<> SyncJobDlg::run()
{
    if (m_busy || !m_ready)
        co_return;
    const std::optional<QString> configJson = configJsonOrReport();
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
    setBusy(false);
    if (outcome.anyStarted())
        close();
}

QCoro::Task<> SyncJobDlg::dryRun()
{
    if (m_busy || !m_ready)
        co_return;
    const std::optional<QString> configJson = configJsonOrReport();
    if (!configJson)
        co_return;
    QPointer<SyncJobDlg> self(this);
    const JobRunRecords records = m_state->dryRunRecords(*configJson, QDateTime::currentDateTime());
    setBusy(true);
    co_await dryRunSync(this, records.parent, records.children);
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT dryRunFinished();
}
