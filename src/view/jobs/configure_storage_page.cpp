/*
 * Builds the form for a job's name, storage rows, direction and empty-folder flag from the
 * dialog's state. Simple values are written back to that state directly, while choosing, adding or
 * removing a storage and changing the direction call methods of the dialog. buildSyncRow() makes
 * each storage row and also records its text and its button, so the order of the calls is the
 * order of storageRowTexts(). Once the rows stand, the constructor measures the recorded buttons
 * and gives their boxes one common width.
 */
#include "view/jobs/configure_storage_page.h"

#include "controller/add_job_state.h"
#include "controller/fetch_remote_list.h"
#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/guarded_call.h"
#include "view/components/remote_icon.h"
#include "view/components/shown_text.h"
#include "view/components/text_label.h"
#include "view/components/wrapped_text_label.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/jobs/sync_job_pages.h"
#include "view/tinted_icon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace
{

// The widths belong together: of the 379 right of the label, 279 go to the path and 65 to the
// button, which leaves 35 for the icon and the gap before the path. Change one and the others must
// follow.
constexpr int kStorageLabelBox = 100;
constexpr int kRowArea = 379;
constexpr int kPathText = 279;
constexpr int kButtonBox = 65;

// A label that cuts its text with an ellipsis to the width it is given, on one line.
class ElidedLabel : public QLabel
{
public:
    // The text is only stored here; the label gets its visible text from resizeEvent(), once its
    // width is known. The tooltip carries the uncut text, and plain text format keeps a path with
    // angle brackets from being read as markup.
    explicit ElidedLabel(const QString &text)
        : m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        setMinimumWidth(80);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QString fullText() const { return m_full; }
    // A fixed width, not one taken from the visible text: that text is cut to the current width,
    // so a hint based on it would shrink along with the label and never ask for the room back.
    QSize sizeHint() const override { return { kPathText, QLabel::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 80, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full each time, not from the text on show, so a label that grows again gets
        // its lost characters back. Setting the text does not change the width hint, so this does
        // not set off a chain of resizes.
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

} // namespace

ConfigureStoragePage::ConfigureStoragePage(SyncJobDlg *dialog, QWidget *parent)
    : QWidget(parent)
{
    const auto texts = localizationProvider().value();
    AddJobState &state = dialog->state();
    setObjectName(QStringLiteral("configureStorage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QList<QWidget *> extraRows;

    // In the standalone form this block is skipped and m_jobNameField stays null.
    if (state.dlgType() != SyncJobDlgType::standalone) {
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(10);
        nameRow->addStretch(1);
        nameRow->addWidget(textLabel(QStringLiteral("* ") + texts->jobName() + QStringLiteral(" :"), { .bold = true }));
        // The field gets a pointer into the dialog's state, so that state must outlive it.
        m_jobNameField = syncJobPages::jobNameLineEdit(&state.jobNameController);
        m_jobNameField->setObjectName(QStringLiteral("jobNameField"));
        m_jobNameField->setFixedWidth(kRowArea);
        nameRow->addWidget(m_jobNameField);
        column->addLayout(nameRow);
        auto *allowed = textLabel(
            texts->allowedCharacters(), { .name = "allowedCharactersNote", .pixelSize = 12, .bold = false });
        syncJobPages::setColor(allowed, syncJobPages::greyOnPage());
        column->addWidget(allowed, 0, Qt::AlignRight);
    }

    // Source must be built before destination, and both before the extra rows, because each call
    // appends to m_storageRowTexts.
    column->addWidget(buildSyncRow(texts->source(), state.source, state.sourcePathController,
                          guardedTask(dialog, &SyncJobDlg::selectSource, QStringLiteral("SyncJobDlg select source"))),
        0, Qt::AlignRight);
    column->addSpacing(15 - column->spacing());
    column->addWidget(
        buildSyncRow(texts->destination(), state.target, state.targetPathController,
            guardedTask(dialog, &SyncJobDlg::selectTarget, QStringLiteral("SyncJobDlg select destination"))),
        0, Qt::AlignRight);
    // The handlers carry the index, not the entry. It fits the state's list only until an entry is
    // added or removed, so the page has to be built again after such a change.
    for (int i = 0; i < state.extraDestinations.size(); ++i) {
        const DestinationEntry &entry = state.extraDestinations[i];
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addStretch(1);
        // The last argument blanks the label but keeps its box of 100, so the icon and path start
        // as far into the row as in the rows above.
        QWidget *storage = buildSyncRow(texts->destination(), entry.remote, entry.path,
            guardedTask(
                dialog, &SyncJobDlg::selectExtraDestination, QStringLiteral("SyncJobDlg select destination"), i),
            true);
        // Remembered because the maximum width of these rows is lowered further down, when the
        // button width is known.
        extraRows.append(storage);
        row->addWidget(storage);
        auto *removeBox = new QWidget;
        removeBox->setFixedWidth(kButtonBox);
        auto *removeLayout = new QHBoxLayout(removeBox);
        removeLayout->setContentsMargins(0, 0, 0, 0);
        auto *remove = new CustomIconTextButton(
            tintedSvgIcon(syncJobPages::glyph("delete_left"), syncJobPages::onPage(), QSize(22, 22)), texts->remove(),
            guardedCall(dialog, &SyncJobDlg::removeDestination, i));
        remove->setObjectName(QStringLiteral("removeDestination%1").arg(i));
        m_rowButtons.append(remove);
        removeLayout->addWidget(remove);
        row->addWidget(removeBox);
        column->addLayout(row);
    }

    auto *addRow = new QHBoxLayout;
    // Indented by the width of the label box, to start where the icons of full-width rows do.
    addRow->setContentsMargins(kStorageLabelBox, 0, 0, 0);
    m_addDestination = new CustomFilledButton(
        guardedTask(dialog, &SyncJobDlg::addDestination, QStringLiteral("SyncJobDlg add destination")), std::nullopt,
        asWritten(texts->addDestination()));
    m_addDestination->setObjectName(QStringLiteral("addDestinationButton"));
    m_addDestination->setIcon(tintedSvgIcon(syncJobPages::glyph("add_circle"), syncJobPages::onPage(),
        QSize(syncJobPages::kIconSize, syncJobPages::kIconSize)));
    m_addDestination->setIconSize(QSize(syncJobPages::kIconSize, syncJobPages::kIconSize));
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
    m_directionGroup = new QButtonGroup(this);
    auto *oneWay = new QRadioButton(asWritten(texts->modifyingDestinationOnly()));
    oneWay->setObjectName(QStringLiteral("directionOneWay"));
    auto *both = new QRadioButton(asWritten(texts->bidirection()));
    both->setObjectName(QStringLiteral("directionBidirection"));
    // The ids are the values of state.syncDirection, 0 for one way and 1 for both ways;
    // setSyncDirection() receives them and directionButton() looks them up.
    m_directionGroup->addButton(oneWay, 0);
    m_directionGroup->addButton(both, 1);
    oneWay->setChecked(state.syncDirection == 0);
    both->setChecked(state.syncDirection == 1);
    both->setEnabled(state.bidirectionAllowed());
    // idClicked comes from a click and not from setChecked(), so the initial choice above does not
    // call back into the dialog.
    connect(m_directionGroup, &QButtonGroup::idClicked, dialog, &SyncJobDlg::setSyncDirection);
    directions->addWidget(oneWay);
    directions->addSpacing(16);
    directions->addWidget(both);
    directions->addStretch(1);
    column->addLayout(directions);

    auto *createEmpty = new QCheckBox(asWritten(texts->createEmptyDir()));
    createEmpty->setObjectName(QStringLiteral("createEmptyDirBox"));
    createEmpty->setChecked(state.options.createEmptyDir);
    // Fetches the state anew at each toggle and tells nobody: nothing else on this page depends on
    // the flag.
    connect(createEmpty, &QCheckBox::toggled, this, [dialog](bool on) { dialog->state().options.createEmptyDir = on; });
    column->addWidget(createEmpty);

    // Select and Remove show their labels in boxes of 65 pixels; a longer label (German,
    // French) widens every box alike, and the path texts give the room.
    int buttonBox = kButtonBox;
    // Runs after the last row is built, since a button added later would miss the common width. 65
    // is the lower limit, so short labels leave the layout as it is.
    for (CustomIconTextButton *button : std::as_const(m_rowButtons))
        buttonBox = std::max(buttonBox, button->labelButton()->sizeHint().width());
    // The parent is the fixed-width box around the button, because the box's layout took the
    // button over when it was added.
    for (CustomIconTextButton *button : std::as_const(m_rowButtons))
        button->parentWidget()->setFixedWidth(buttonBox);
    // An extra row carries two button boxes, so it must give way twice. With a label 80 wide, the
    // row may take 100 + 379 - 15 = 464, and with the Remove box of 80 that makes 544, the same as
    // 479 + 65 before. Without this the line would grow by 15.
    for (QWidget *row : std::as_const(extraRows))
        row->setMaximumWidth(kStorageLabelBox + kRowArea - (buttonBox - kButtonBox));

    column->addSpacing(25);
    // The wording is chosen once; another direction shows its notice only when the page is built
    // again.
    auto *notice = new WrappedTextLabel(state.syncDirection == 1 ? texts->noticeBisync() : texts->noticeSync());
    notice->setObjectName(QStringLiteral("syncNotice"));
    QPalette noticePalette = notice->palette();
    noticePalette.setColor(
        QPalette::WindowText, legibleOn(appThemeProvider().value().colors().panel, QColor(0xd3, 0x2f, 0x2f)));
    notice->setPalette(noticePalette);
    column->addWidget(notice);
    column->addStretch(1);
}

// Returns a row without a parent, for the caller to place. It also appends to m_storageRowTexts
// and m_rowButtons, so call it once for each row shown.
QWidget *ConfigureStoragePage::buildSyncRow(const QString &label, const std::optional<QString> &remote,
    const QString &path, std::function<void()> onSelect, bool isAddDestList)
{
    // A storage not chosen yet counts as an empty name: the icon is looked up with that, and an
    // empty path then shows as a lone colon.
    const QString remoteName = remote.value_or(QString());
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("syncRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *labelBox = textLabel(isAddDestList ? QString() : label + QLatin1Char(':'), { .bold = true });
    labelBox->setFixedWidth(kStorageLabelBox);
    layout->addWidget(labelBox);

    auto *icon = new QLabel;
    icon->setFixedSize(syncJobPages::kIconBox, syncJobPages::kIconBox);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        remoteIcon(fetchRemoteListProvider().getRemoteItem(remoteName), syncJobPages::kIconSize, syncJobPages::kIconBox)
            .pixmap(syncJobPages::kIconBox, syncJobPages::kIconBox));
    layout->addWidget(icon);
    layout->addSpacing(10);
    const QString shown = remoteName + QLatin1Char(':') + path;
    m_storageRowTexts.append(shown);
    auto *text = new ElidedLabel(shown);
    text->setObjectName(QStringLiteral("syncRowText"));
    // The path may shrink down to the label's minimum of 80 but does not grow past 279, so the
    // button stays next to it.
    text->setMaximumWidth(kPathText);
    layout->addWidget(text, 1);

    auto *selectBox = new QWidget;
    selectBox->setFixedWidth(kButtonBox);
    auto *selectLayout = new QHBoxLayout(selectBox);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    auto *select = new CustomIconTextButton(
        tintedSvgIcon(syncJobPages::glyph("folder_open"), syncJobPages::onPage(), QSize(22, 22)),
        localizationProvider().value()->select(), std::move(onSelect));
    select->setObjectName(QStringLiteral("selectButton"));
    // Recorded for the constructor, which may widen the box set to 65 above.
    m_rowButtons.append(select);
    selectLayout->addWidget(select);
    layout->addWidget(selectBox);
    // Narrower only when a scroll bar takes room: then the path gives way.
    row->setMaximumWidth(kStorageLabelBox + kRowArea);
    return row;
}

// Null for an id other than 0 or 1, as the group has no button for it.
QRadioButton *ConfigureStoragePage::directionButton(int direction) const
{
    return m_directionGroup ? qobject_cast<QRadioButton *>(m_directionGroup->button(direction)) : nullptr;
}
