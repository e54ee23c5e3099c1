/*
 * Builds and runs a four-page wizard that creates a remote or edits a stored one. The wizard state
 * holds every choice and value, and the widgets are redrawn from it: a signal from a field, list
 * or button changes the state, then the matching refresh steps run. Option rows must be rebuilt
 * before refresh() whenever the selected backend may have changed, because refresh() pairs rows
 * and options by index. Rebuilding the Save page decides whether saving is allowed, and save()
 * obeys that flag. The network steps are coroutines that can outlive the wizard, so after each
 * wait they reach it only through a guarded pointer.
 */
#include "view/remote/new_remote_dialog.h"

#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "controller/remote_authorisation.h"
#include "controller/remote_creation.h"
#include "controller/selected_connection.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/text_label.h"
#include "view/remote/new_remote_step_bar.h"
#include "view/remote/option_row.h"
#include "view/remote/option_sheets.h"
#include "view/remote/provider_list_view.h"
#include "view/remote/save_overlay.h"
#include "view/tinted_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <l10n/app_localizations.h>

namespace
{

constexpr int kContentWidth = 620;
constexpr int kContentHeight = 600;
// With the column's spacing of 4, 600 - 574 - 4 leaves 22 for the notice above the pages.
constexpr int kPagesHeight = 574;
const QString kRed = QStringLiteral("#d32f2f");

// The notice's on-secondary-fixed colour, made to read on the dialog card it stands on.
QColor mutedColor()
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    // A theme without a valid onSecondaryFixed falls back to onSecondary; either one is then
    // adjusted against the surface colour.
    return legibleOn(colors.surface, colors.onSecondaryFixed.isValid() ? colors.onSecondaryFixed : colors.onSecondary);
}

// Empties a layout so that it can be filled again. It takes the item at index 0 until none is
// left, so nothing shifts under a running index, and it calls itself for nested layouts.
void clearLayout(QLayout *layout)
{
    // A layout item does not own its widget, so the widget is scheduled for deletion separately.
    // That happens when control returns to the event loop, which lets this run from a signal
    // handler. A spacer is neither widget nor layout and needs only the delete below.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// Creates every page up front, then the action buttons, and only then fills them from the state.
// The first refresh touches widgets of all four pages, so none of the build steps may come after
// it.
NewRemoteDialog::NewRemoteDialog(
    const QList<ProviderItem> &catalogue, SavedCallback saved, const QString &editRemoteName, QWidget *parent)
    : QWidget(parent)
    , m_state(catalogue, editRemoteName)
    , m_saved(std::move(saved))
{
    // The names already stored go into the state before the first refresh, which asks it whether
    // the entered name is taken.
    QStringList stored;
    for (const RemoteItem &item : fetchRemoteListProvider().remoteItems())
        stored.append(item.remoteName);
    m_state.setExistingRemoteNames(stored);
    setObjectName(QStringLiteral("NewRemoteDialog"));
    // The pages take 574 of the 600; the notice above them may wrap in some languages.
    setFixedWidth(kContentWidth);
    setMinimumHeight(kContentHeight);
    const auto texts = localizationProvider().value();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *notice
        = textLabel(QStringLiteral("* ") + texts->changeConfirmedFields(), { .name = "changeConfirmedNotice" });
    notice->setWordWrap(true);
    // The palette is set by hand, so it has to be set again on each theme change. The notice is
    // the connection's context, which ends the connection when the label is destroyed.
    const auto colourNotice = [notice] {
        QPalette palette = notice->palette();
        palette.setColor(QPalette::WindowText, mutedColor());
        notice->setPalette(palette);
    };
    colourNotice();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, notice, colourNotice);
    column->addWidget(notice);

    auto *pagesHolder = new QWidget;
    auto *pagesColumn = new QVBoxLayout(pagesHolder);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    pagesColumn->setSpacing(6);
    m_stepBar = new NewRemoteStepBar;
    m_stepBar->setTitles({ texts->provider(), texts->options(), texts->name(), texts->save() });
    connect(m_stepBar, &NewRemoteStepBar::pageClicked, this, &NewRemoteDialog::goToPage);
    pagesColumn->addWidget(m_stepBar);
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("wizardPages"));
    // The order of these four calls fixes the page indices: page n of the state stands at index n
    // - 1 of the stack.
    m_pages->addWidget(buildProviderPage());
    m_pages->addWidget(buildOptionsPage());
    m_pages->addWidget(buildNamePage());
    m_pages->addWidget(buildSavePage());
    pagesColumn->addWidget(m_pages, 1);
    column->addWidget(new CustomContainerInDlg(kContentWidth, kPagesHeight, QMargins(10, 8, 10, 8), pagesHolder), 1);

    // The three buttons start without a parent. show() hands them to the dialog frame's action
    // row; without a frame the destructor deletes them.
    m_previous = new CustomFilledButton([this] { previousPage(); }, std::nullopt, texts->previous());
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next = new CustomFilledButton([this] { nextPage(); }, std::nullopt, texts->next());
    m_next->setObjectName(QStringLiteral("nextButton"));
    // Save runs nextPage() just as Next does; on the last page that call starts the save instead
    // of moving on.
    m_save = new CustomFilledButton([this] { nextPage(); }, std::nullopt, texts->save());
    m_save->setObjectName(QStringLiteral("saveButton"));

    // The rows come first because refresh() compares against the visibility list that
    // rebuildOptionRows() fills. goToPage() comes last because it shows or hides the action
    // buttons created above.
    refreshShownRows();
    rebuildOptionRows();
    refresh(false);
    goToPage(m_state.currentPage());

    // The zero timer lets the constructor and its caller finish before the stored values are
    // requested, so the caller can still connect to storedConfigurationApplied. A wizard destroyed
    // before then cancels the timer.
    if (m_state.isEditMode())
        QTimer::singleShot(0, this, [this] { fireAndForget(loadStoredConfiguration(), QStringLiteral("editRemote")); });
}

NewRemoteDialog::~NewRemoteDialog()
{
    // The overlay stands on the window, not on the wizard.
    if (m_saveOverlay)
        m_saveOverlay->deleteLater();
    // The buttons live in the dialog frame's action row, which goes with the wizard; a
    // wizard that was never put in a frame owns them itself.
    for (QPushButton *button : { m_previous, m_next, m_save })
        if (!button->parent())
            delete button;
}

// Puts the wizard into a dialog frame and the frame into an overlay. The wizard learns its overlay
// only afterwards, since the overlay needs the finished frame. The overlay ends with false from
// the close button and with true after a successful save. Returns null when no overlay could be
// opened.
DialogOverlay *NewRemoteDialog::show(
    QWidget *context, SavedCallback saved, const QString &title, const QString &editRemoteName)
{
    if (!editRemoteName.isEmpty())
        appLogDebug(QStringLiteral("NewRemoteDialog show : editRemoteName = ") + editRemoteName);
    auto *wizard = new NewRemoteDialog(NewRemoteController::instance().providers(), std::move(saved), editRemoteName);

    const auto [titleRow, titleLabel, close] = makeDialogTitleRow(title, "wizardTitle", "wizardCloseButton");

    auto *dialog = new CustomDialog(titleRow, wizard, { wizard->m_previous, wizard->m_next, wizard->m_save }, 12);
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    wizard->m_overlay = overlay;
    // The overlay is the context object, so the handler is dropped together with it.
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

QWidget *NewRemoteDialog::buildProviderPage()
{
    const auto texts = localizationProvider().value();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("providerPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto *searchBox = new QWidget;
    searchBox->setFixedHeight(60);
    auto *searchColumn = new QVBoxLayout(searchBox);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(2);
    auto *searchLabel = textLabel(texts->search(), { .name = "searchLabel" });
    QFont small = searchLabel->font();
    small.setPixelSize(12);
    searchLabel->setFont(small);
    searchColumn->addWidget(searchLabel);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(texts->searchByNameOrDescription());
    m_search->setFont(small);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 8px; padding: 5px; }"));
    const QColor iconColor = appThemeProvider().value().colors().onSurface;
    m_search->addAction(tintedSvgIcon(QStringLiteral(":/assets/images/remote/search.svg"), iconColor, QSize(16, 16)),
        QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(
        tintedSvgIcon(QStringLiteral(":/assets/images/remote/clear.svg"), iconColor, QSize(16, 16)),
        QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    searchColumn->addWidget(m_search);
    column->addWidget(searchBox);
    connect(m_search, &QLineEdit::textChanged, this, &NewRemoteDialog::filterSearchResults);
    // Clearing an already empty field emits no textChanged, so the filter is run directly in that
    // case. Otherwise clear() emits the signal and the filter runs through the connection above.
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        if (m_search->text().isEmpty())
            filterSearchResults(QString());
        else
            m_search->clear();
    });

    m_providerList = new ProviderListView;
    connect(m_providerList, &ProviderListView::rowPicked, this, &NewRemoteDialog::onSelectedProvider);
    column->addWidget(m_providerList, 1);
    return page;
}

QWidget *NewRemoteDialog::buildOptionsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("optionsPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // Starts empty and hidden; refresh() sets both the text and the visibility.
    m_onlyAdvancedNote = textLabel(QString(), { .wrap = true, .bold = false });
    m_onlyAdvancedNote->setObjectName(QStringLiteral("onlyAdvancedNote"));
    m_onlyAdvancedNote->setVisible(false);
    column->addWidget(m_onlyAdvancedNote);
    m_optionsScroll = new QScrollArea;
    m_optionsScroll->setObjectName(QStringLiteral("optionsScroll"));
    m_optionsScroll->setFrameShape(QFrame::NoFrame);
    m_optionsScroll->setWidgetResizable(true);
    m_optionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_optionsScroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_optionsScroll, 1);
    m_advancedToggle = new QPushButton;
    m_advancedToggle->setObjectName(QStringLiteral("advancedToggle"));
    m_advancedToggle->setFlat(true);
    m_advancedToggle->setCursor(Qt::PointingHandCursor);
    // The button holds no state of its own: the click inverts the wizard state's flag, and
    // refresh() picks the label that fits.
    connect(m_advancedToggle, &QPushButton::clicked, this, [this] { setShowAdvanced(!m_state.showAdvanced()); });
    column->addWidget(m_advancedToggle, 0, Qt::AlignLeft);
    return page;
}

QWidget *NewRemoteDialog::buildNamePage()
{
    const auto texts = localizationProvider().value();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("namePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(25);
    // In edit mode the label carries the read-only hint in brackets after the asterisk, because
    // the field below refuses input then.
    const QString label = m_state.isEditMode()
        ? texts->remoteName() + QStringLiteral("* (") + texts->readOnly() + QLatin1Char(')')
        : texts->remoteName() + QLatin1Char('*');
    m_nameLabel = textLabel(label, { .name = "nameLabel" });
    column->addWidget(m_nameLabel);
    m_nameField = new QLineEdit(m_state.remoteName());
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setFixedWidth(400);
    m_nameField->setReadOnly(m_state.isEditMode());
    column->addWidget(m_nameField);
    m_nameError = textLabel(QString(), { .wrap = true, .bold = false, .color = kRed });
    m_nameError->setObjectName(QStringLiteral("nameError"));
    column->addWidget(m_nameError);
    column->addStretch(1);
    // Connected only after the field has received its initial text. The handler's refresh()
    // reaches the Save page's layout, which does not exist until buildSavePage() has run. It
    // passes false, so typing a name does not by itself start marking the required options.
    connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.setRemoteName(text);
        refresh(false);
    });
    return page;
}

// Creates just the empty page and its layout; rebuildSavePage() fills it anew each time.
QWidget *NewRemoteDialog::buildSavePage()
{
    m_savePage = new QWidget;
    m_savePage->setObjectName(QStringLiteral("savePage"));
    m_saveLayout = new QVBoxLayout(m_savePage);
    m_saveLayout->setContentsMargins(0, 0, 0, 0);
    return m_savePage;
}

// Searches by the option's name and also finds rows that are hidden at the moment. Returns null
// when the selected backend has no such option.
OptionRow *NewRemoteDialog::optionRow(const QString &name) const
{
    for (OptionRow *row : m_optionRows)
        if (row->optionName() == name)
            return row;
    return nullptr;
}

// Hands the filtered providers to the list as pointers into the wizard state, without copying
// them. It therefore has to run again after each change to the shown list, or the view keeps
// showing the earlier entries.
void NewRemoteDialog::refreshShownRows()
{
    QList<const ProviderItem *> rows;
    rows.reserve(m_state.shownList().size());
    for (int i = 0; i < m_state.shownList().size(); ++i)
        rows.append(&m_state.shownBackend(i));
    m_providerList->rows()->setRows(std::move(rows), m_state.selectedRow());
}

// Creates one row per option of the selected backend, hidden ones included, so that m_optionRows,
// m_visible and the backend's options share the same indices. It destroys the previous rows at
// once, so it must not be called from a signal of one of those rows.
void NewRemoteDialog::rebuildOptionRows()
{
    // A new list widget each time: the rows of another backend have nothing to keep.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("optionsList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(6);
    // Cleared before the old rows are deleted below, so the list never holds pointers to destroyed
    // rows.
    m_optionRows.clear();
    // Hidden from the start where the rule hides them: a hidden row costs no layout.
    m_visible = m_state.visibleOptions();
    const QList<Option> &options = m_state.selectedBackend().Options;
    m_optionRows.reserve(options.size());
    for (int i = 0; i < options.size(); ++i) {
        auto *row = new OptionRow(i, options.at(i), list);
        // The row reports the index it was built with, which is the option's position in the
        // backend's list.
        connect(row, &OptionRow::valueChanged, this, &NewRemoteDialog::onOptionValueChanged);
        connect(row, &OptionRow::suffixPressed, this, [this](int index) { openOptionSheet(index); });
        row->setVisible(m_visible.value(i));
        rows->addWidget(row);
        m_optionRows.append(row);
    }
    rows->addStretch(1);
    // On the first call the scroll area holds no widget, takeWidget() returns null and the delete
    // does nothing. Later it removes the previous list with all of its rows.
    delete m_optionsScroll->takeWidget();
    m_optionsScroll->setWidget(list);
    // The scroll area fills what it holds; the rows stand on the dialog's panel.
    list->setAutoFillBackground(false);
}

// Brings the widgets in line with the state without recreating the option rows. With validate set,
// it also starts the marking of required options that have no value.
void NewRemoteDialog::refresh(bool validate)
{
    const QList<bool> visible = m_state.visibleOptions();
    const QList<Option> &options = m_state.selectedBackend().Options;
    // Nothing sets this flag back, so after the first option change later calls with false still
    // pass true to the rows, also after another provider has been chosen.
    if (validate)
        m_validated = true;
    for (int i = 0; i < m_optionRows.size() && i < visible.size(); ++i) {
        OptionRow *row = m_optionRows.at(i);
        // Only rows whose visibility differs are touched, which spares the layout work on each
        // keystroke. If only the second of three options appears, {true, false, true} becomes
        // {true, true, true} with a single setVisible call.
        if (m_visible.at(i) != visible.at(i)) {
            row->setVisible(visible.at(i));
            m_visible[i] = visible.at(i);
        }
        const Option &option = options.at(i);
        // A hidden option never counts as missing, even when it is required and empty.
        const bool missing = visible.at(i) && option.Required && !option.hasValue();
        if (validate && missing)
            appLogDebug(option.Name + QStringLiteral(" required true"));
        row->showRequiredState(missing, m_validated);
    }
    const auto texts = localizationProvider().value();
    m_advancedToggle->setText(m_state.showAdvanced() ? texts->hideAdvancedOptions() : texts->showAdvancedOptions());
    // A backend whose options are all advanced (the local disk) would leave the page blank.
    const bool onlyAdvanced = !m_state.showAdvanced() && !options.isEmpty() && !visible.contains(true)
        && std::all_of(options.begin(), options.end(), [](const Option &option) { return option.Advanced; });
    m_onlyAdvancedNote->setText(texts->onlyAdvancedOptions());
    m_onlyAdvancedNote->setVisible(onlyAdvanced);
    const bool nameInvalid = !m_state.isRemoteNameValid();
    const bool nameTaken = m_state.isRemoteNameTaken();
    // An invalid name takes precedence over a taken one. The required text is the fallback and is
    // set for a good name too, but the label is hidden then.
    m_nameError->setText(nameInvalid ? texts->remoteNameInvalid()
            : nameTaken              ? texts->remoteNameExists()
                                     : texts->thisFieldIsRequired());
    m_nameError->setVisible(m_state.remoteName().isEmpty() || nameInvalid || nameTaken);
    updateStepBar();
    rebuildSavePage();
}

// Shows either what still blocks saving or the ready message, and sets m_ready to match. It starts
// from false, so the early return for missing items leaves saving blocked.
void NewRemoteDialog::rebuildSavePage()
{
    const auto texts = localizationProvider().value();
    clearLayout(m_saveLayout);
    m_savePageLines.clear();
    m_ready = false;
    const QList<NewRemoteWizardState::MissingItem> missing = m_state.missingItems();
    if (!missing.isEmpty()) {
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        // Each missing item gives one tile and one line in m_savePageLines, in the same order, so
        // the lines always mirror what the page shows.
        for (const NewRemoteWizardState::MissingItem &item : missing) {
            QString title;
            QString message = texts->thisFieldIsRequired();
            switch (item.kind) {
            case NewRemoteWizardState::MissingItem::Kind::selectProvider:
                title = texts->selectProvider();
                message = texts->chooseAProvider();
                break;
            case NewRemoteWizardState::MissingItem::Kind::remoteName: title = texts->remoteName(); break;
            case NewRemoteWizardState::MissingItem::Kind::remoteNameTaken:
                title = texts->remoteName();
                message = texts->remoteNameExists();
                break;
            case NewRemoteWizardState::MissingItem::Kind::remoteNameInvalid:
                title = texts->remoteName();
                message = texts->remoteNameInvalid();
                break;
            // An option is titled with its own name and keeps the default message that the field
            // is required.
            case NewRemoteWizardState::MissingItem::Kind::option: title = item.optionName; break;
            }
            // makeTileNeedMsg: the title in bold over the message in red.
            auto *tile = new QWidget;
            tile->setObjectName(QStringLiteral("missingItem"));
            auto *tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(8, 4, 8, 4);
            tileColumn->setSpacing(2);
            tileColumn->addWidget(textLabel(title, { .wrap = true, .bold = true }));
            tileColumn->addWidget(textLabel(message, { .wrap = true, .bold = false, .color = kRed }));
            column->addWidget(tile);
            m_savePageLines.append(title + QStringLiteral(": ") + message);
        }
        column->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(list);
        list->setAutoFillBackground(false);
        m_saveLayout->addWidget(scroll, 1);
        return;
    }
    m_ready = true;
    m_saveLayout->addStretch(1);
    auto *ready = textLabel(texts->readyToSave(), { .wrap = true, .pixelSize = 18, .bold = true });
    ready->setObjectName(QStringLiteral("readyToSave"));
    ready->setAlignment(Qt::AlignCenter);
    m_saveLayout->addWidget(ready);
    m_saveLayout->addStretch(1);
    // The notice about external OAuth appears when no connection is selected or the selected one
    // is not internal. It does not affect m_ready.
    const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
    if (!selected || !selected->isInternal()) {
        auto *oauth = textLabel(
            texts->addRemoteExtOAuthDescription(), { .wrap = true, .pixelSize = 15, .bold = false, .color = kRed });
        oauth->setObjectName(QStringLiteral("externalOAuthNotice"));
        oauth->setAlignment(Qt::AlignCenter);
        m_saveLayout->addWidget(oauth);
    }
}

// Marks the current page as current even when it is complete. On page 2, with page 1 complete and
// the last two not, the result is complete, current, neither, neither.
void NewRemoteDialog::updateStepBar()
{
    std::array<NewRemoteStepBar::StepState, 4> states;
    for (int page = 1; page <= 4; ++page) {
        NewRemoteStepBar::StepState state = NewRemoteStepBar::StepState::neither;
        if (page == m_state.currentPage())
            state = NewRemoteStepBar::StepState::current;
        else if (m_state.isPageComplete(page))
            state = NewRemoteStepBar::StepState::complete;
        // Pages count from 1 and the array from 0, so page 4 fills index 3.
        states[size_t(page - 1)] = state;
    }
    m_stepBar->setStates(states);
}

// The first page shows only Next, the two middle ones Previous and Next, the last one Previous and
// Save.
void NewRemoteDialog::updateActions()
{
    const int page = m_state.currentPage();
    m_previous->setVisible(page > NewRemoteWizardState::providerPage);
    m_next->setVisible(page < NewRemoteWizardState::savePage);
    m_save->setVisible(page == NewRemoteWizardState::savePage);
}

// All page changes end here. The page is read back from the state after setting it, so the stack,
// buttons and step bar follow what the state accepted rather than the argument.
void NewRemoteDialog::goToPage(int page)
{
    m_state.setCurrentPage(page);
    m_pages->setCurrentIndex(m_state.currentPage() - 1);
    updateActions();
    updateStepBar();
    // Rebuilt on arrival because the page also depends on the selected connection, whose change
    // does not trigger refresh().
    if (m_state.currentPage() == NewRemoteWizardState::savePage)
        rebuildSavePage();
}

void NewRemoteDialog::nextPage()
{
    if (m_state.currentPage() == NewRemoteWizardState::savePage) {
        // The save runs on its own from here; its result arrives through saveFinished and the
        // overlay.
        fireAndForget(save(), QStringLiteral("Save remote"));
        return;
    }
    m_state.nextPage();
    goToPage(m_state.currentPage());
}

void NewRemoteDialog::previousPage()
{
    m_state.previousPage();
    goToPage(m_state.currentPage());
}

// Redraws the option rows as well as the provider list, so that they fit whichever backend the
// state has selected after filtering.
void NewRemoteDialog::filterSearchResults(const QString &query)
{
    m_state.filterSearchResults(query);
    refreshShownRows();
    rebuildOptionRows();
    refresh(false);
}

void NewRemoteDialog::onSelectedProvider(int row)
{
    m_state.onSelectedProvider(row);
    // Read back from the state, so the highlighted row is the one it really selected.
    m_providerList->rows()->setSelectedRow(m_state.selectedRow());
    rebuildOptionRows();
    refresh(false);
}

// Needs no rebuild: the rows of advanced options already exist, and refresh() only changes which
// ones are visible.
void NewRemoteDialog::setShowAdvanced(bool on)
{
    m_state.setShowAdvanced(on);
    refresh(false);
}

void NewRemoteDialog::onOptionValueChanged(int index, const QString &text)
{
    QList<Option> &options = m_state.selectedBackend().Options;
    if (index < 0 || index >= options.size())
        return;
    // Written into the state's own option, which refresh() reads next to decide whether a required
    // value is still missing.
    options[index].controller = text;
    refresh(true);
}

void NewRemoteDialog::pickOptionValue(int optionIndex, const QString &value)
{
    const QList<Option> &options = m_state.selectedBackend().Options;
    if (optionIndex < 0 || optionIndex >= options.size() || optionIndex >= m_optionRows.size())
        return;
    // The state learns the provider before the field changes, because the refresh set off by the
    // field asks the state which options are visible.
    if (options.at(optionIndex).Name == QLatin1String("provider"))
        m_state.setProviderValue(value);
    // The field reports the change like typing does, which validates the form.
    OptionRow *row = m_optionRows.at(optionIndex);
    // Setting the same text again emits no change signal, so the validation is started directly
    // here. With a different text, setText() leads to it through the row's signal.
    if (row->field()->text() == value)
        refresh(true);
    else
        row->field()->setText(value);
}

// Opens the examples sheet when the option lists any examples, otherwise the true/false sheet.
// Returns null for an index outside the selected backend's options.
DialogOverlay *NewRemoteDialog::openOptionSheet(int optionIndex)
{
    const QList<Option> &options = m_state.selectedBackend().Options;
    if (optionIndex < 0 || optionIndex >= options.size())
        return nullptr;
    const Option &option = options.at(optionIndex);
    QPointer<NewRemoteDialog> self(this);
    // The row may be gone when the sheet answers (another backend chosen meanwhile).
    const QString name = option.Name;
    const QString backend = m_state.selectedBackend().Name;
    // The answer is applied only if the wizard still exists, the same backend is selected and the
    // same option still stands at that index. The names are copied because references into the
    // state may no longer be valid by then.
    auto picked = [self, optionIndex, name, backend](const QString &value) {
        if (!self || self->m_state.selectedBackend().Name != backend)
            return;
        const QList<Option> &now = self->m_state.selectedBackend().Options;
        if (optionIndex < now.size() && now.at(optionIndex).Name == name)
            self->pickOptionValue(optionIndex, value);
    };
    if (!option.Examples.isEmpty())
        return showExamplesSheet(this, option, picked);
    return showBoolSheet(this, option, picked);
}

QStringList NewRemoteDialog::savePageLines() const
{
    return m_savePageLines;
}

void NewRemoteDialog::setLoading(bool loading)
{
    m_loading = loading;
    // The overlay is created only when none exists and removed only when one does, so repeated
    // calls with the same value do no harm. That matters after a cancel, when save() calls this
    // with false a second time.
    if (loading && !m_saveOverlay) {
        m_saveOverlay = new SaveOverlay(window());
        connect(m_saveOverlay, &SaveOverlay::cancelPressed, this, &NewRemoteDialog::cancelSave);
    } else if (!loading && m_saveOverlay) {
        // Hidden first because deleteLater() acts only once the event loop runs.
        m_saveOverlay->hide();
        m_saveOverlay->deleteLater();
        m_saveOverlay = nullptr;
    }
}

// Copies what it needs before waiting, sends the request, then reports the outcome. Success
// refreshes the remote list, runs the callback and closes the overlay; failure leaves the wizard
// open with an alert. From the wait on, members are reached only through self.
QCoro::Task<> NewRemoteDialog::save()
{
    if (!m_ready) {
        appLogDebug(QStringLiteral("save not okay"));
        co_return;
    }
    QPointer<NewRemoteDialog> self(this);
    setLoading(true);
    const QString name = m_state.remoteName();
    // A full copy, so edits made while the request is running do not change what is being saved.
    const ProviderItem backend = m_state.selectedBackend();
    const bool editing = m_state.isEditMode();
    // Held here: the saved callback still runs when the wizard has been closed meanwhile.
    const SavedCallback saved = m_saved;
    RemoteChange outcome;
    try {
        // One co_await a statement: GCC 12 destroys the result of a conditional of two twice.
        if (editing)
            outcome = co_await NewRemoteController::instance().updateRemote(name, backend);
        else
            outcome = co_await createRemoteLeavingNothingBroken(name, backend);
    } catch (const std::exception &e) {
        // The exception ends here so that the code below still removes the loading overlay;
        // outcome then stays as it was constructed.
        appLogDebug(QStringLiteral("Save remote - An error occurred: ") + QString::fromUtf8(e.what()));
    }
    if (self)
        self->setLoading(false);
    if (outcome.done) {
        fireAndForget(fetchRemoteListProvider().fetchAllRemoteDetails(), QStringLiteral("fetchAllRemoteDetails"));
        if (saved)
            saved();
        if (self) {
            Q_EMIT self->saveFinished(true);
            if (self->m_overlay)
                self->m_overlay->finish(true);
        }
        co_return;
    }
    if (!self)
        co_return;
    const auto texts = localizationProvider().value();
    if (outcome.nameTaken) {
        // Stored meanwhile (another window, the engine's own command line): the name field
        // says so from now on.
        QStringList stored { name };
        for (const RemoteItem &item : fetchRemoteListProvider().remoteItems())
            stored.append(item.remoteName);
        self->m_state.setExistingRemoteNames(stored);
        self->refresh(false);
    }
    // A taken name has its own text; otherwise the outcome's reason is used. An empty reason
    // leaves only the general failure message, without the blank line and second paragraph.
    const QString reason = outcome.nameTaken ? texts->remoteNameExists() : outcome.reason;
    showAlertDialog(texts->ok(),
        reason.isEmpty() ? texts->failedToSaveRemoteConfig()
                         : texts->failedToSaveRemoteConfig() + QStringLiteral("\n\n") + reason,
        self, texts->error());
    Q_EMIT self->saveFinished(false);
}

// The overlay goes before the cancel request is sent, so the user need not wait for the engine.
// The save() coroutine is not stopped and still handles its outcome when that arrives.
void NewRemoteDialog::cancelSave()
{
    setLoading(false);
    fireAndForget(cancelAuthorisation(), QStringLiteral("cancel remote save"));
}

QCoro::Task<> NewRemoteDialog::cancelAuthorisation()
{
    QPointer<NewRemoteDialog> self(this);
    const AuthorisationCancel outcome = co_await cancelPendingAuthorisation(SelectedConnection::instance().value());
    // Only this one outcome needs the user to act, so any other ends silently, as does a wizard
    // closed in the meantime.
    if (outcome != AuthorisationCancel::finishOnEngineComputer || !self)
        co_return;
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(), texts->finishAuthorisationOnEngineComputer(), self, texts->notice());
}

// Fetches the stored values of the remote being edited and lets the state apply them. The provider
// list, option rows and fields are redrawn only if the state then has a selected backend;
// storedConfigurationApplied is emitted in either case, unless the wizard is gone.
QCoro::Task<> NewRemoteDialog::loadStoredConfiguration()
{
    QPointer<NewRemoteDialog> self(this);
    const QString name = m_state.remoteName();
    // The stored values hold secrets: they go into the options, never into the log.
    const Json configuration = co_await fetchRemoteListProvider().fetchRemoteDetails(name);
    if (!self)
        co_return;
    const std::optional<int> row = m_state.applyStoredConfiguration(configuration);
    if (m_state.hasSelectedBackend()) {
        refreshShownRows();
        rebuildOptionRows();
        refresh(false);
        // The row is absent when the state has none to scroll to.
        if (row) {
            // Laid out first, so that the middle is where the row really stands.
            QTimer::singleShot(1, this, [this, row] { m_providerList->scrollToRow(*row); });
        }
    }
    Q_EMIT storedConfigurationApplied();
}
