/*
 * Builds the explorer's dialogs and opens each in a DialogOverlay, whose result the caller awaits.
 * The drop confirmation answers with a bool, the name dialog with the accepted name or an invalid
 * value, and the delete and conflict dialogs with a fixed text for each button. Dismissing a
 * dialog gives the same answer as its Cancel button. Each open function returns null when the
 * overlay does not open, and connects its buttons only after that test.
 */
#include "view/explorer/explorer_dialogs.h"

#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/drop_rule.h"
#include "model/file_table_model.h"
#include "model/file_type_display.h"
#include "util/file_size_formatter.h"
#include "util/fire_and_forget.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/shown_text.h"
#include "view/components/text_label.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace explorerDialogs
{

namespace
{

// The item table grows up to this many rows; beyond that it scrolls.
constexpr int kTableRows = 10;
constexpr int kDialogRowHeight = 32;
// Names listed in the delete and conflict dialogs before the rest is summed up in one line.
constexpr qsizetype kNamesShown = 10;

QLabel *titleLabel(const QString &text)
{
    return textLabel(text, { .name = "dialogTitle", .wrap = true });
}

// The action of the name dialog: the check may ask the engine, so the button waits
// disabled meanwhile and the dialog may have closed by the time the answer comes.
QCoro::Task<> actOnName(QPointer<DialogOverlay> overlay, QPointer<QLineEdit> field, QPointer<QLabel> problem,
    QPointer<QPushButton> action, std::function<QCoro::Task<NameCheck>(QString)> check)
{
    // Enter in the field leads here even while the button is disabled, so the isEnabled() test is
    // what stops a second check from starting during the first.
    if (!overlay || overlay->isFinished() || !field || !action || !action->isEnabled())
        co_return;
    const QString typed = field->text();
    NameCheck verdict;
    // Without a check, the trimmed text is the name that goes on to the tests below.
    verdict.name = typed.trimmed();
    if (check) {
        action->setEnabled(false);
        verdict = co_await check(typed);
        // The user may have closed the dialog during the check. All the widgets used below are
        // tested again, and a finished overlay must not be given a second result.
        if (!overlay || overlay->isFinished() || !field || !action || !problem)
            co_return;
        action->setEnabled(true);
    }
    // An empty name closes the dialog as Cancel does. With no check given, "   " is trimmed to
    // nothing and ends here too.
    if (verdict.verdict == NameCheck::Verdict::empty || verdict.name.isEmpty()) {
        overlay->finish(QVariant());
        co_return;
    }
    // A refused name keeps the dialog open with the reason shown, and the focus returns to the
    // field for a correction.
    if (!verdict.ok()) {
        problem->setText(verdict.message);
        problem->show();
        field->setFocus();
        co_return;
    }
    overlay->finish(verdict.name);
}

// The New Folder, Rename and Delete dialogs: 28 at the sides, 25 above and below.
void useCommandSpacing(CustomDialog *dialog)
{
    dialog->layout()->setContentsMargins(28, 25, 28, 25);
}

// The entry's icon in grey, as the dialog shows every entry alike. The file icons are grey
// already and keep their white marks (a tint of the whole glyph would fill them in); only
// a folder's one-colour shape changes colour.
QPixmap greyIcon(const FileItem &item)
{
    const FileIconShape shape = getDisplayIconData(item);
    const QColor grey(0x9E, 0x9E, 0x9E);
    QPixmap icon = fileIcon(shape).pixmap(24, 24);
    // An icon that is grey already needs no work, and a null pixmap cannot be painted on.
    if (fileIconColor(shape) == grey || icon.isNull())
        return icon;
    QPainter painter(&icon);
    // SourceIn replaces the colour but keeps the icon's alpha, so the fill takes the folder's
    // shape and its smooth edges instead of covering the whole square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(icon.rect(), grey);
    return icon;
}

// Builds a read-only table of the dragged items. The entries are dereferenced without a test, so
// the list must hold no nulls; onDrop() removes them before it opens the confirmation.
QTableWidget *itemTable(const FileItemList &items)
{
    const auto texts = localizationProvider().value();
    auto *table = new QTableWidget(int(items.size()), 4);
    table->setObjectName(QStringLiteral("dropItemTable"));
    table->setHorizontalHeaderLabels({ QString(), texts->name(), texts->dateModified(), texts->size() });
    table->verticalHeader()->hide();
    // The fixed height set at the end counts on this row height; both must use the same constant.
    table->verticalHeader()->setDefaultSectionSize(kDialogRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setIconSize(QSize(24, 24));
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    // The name column takes what the fixed columns leave: 40 + 150 + 100 = 290, so about 310 of
    // the dialog's 600 pixels, less the frame and a scroll bar.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->resizeSection(0, 40);
    header->resizeSection(2, 150);
    header->resizeSection(3, 100);
    for (int row = 0; row < items.size(); ++row) {
        const FileItem &item = *items.at(row);
        auto *iconCell = new QTableWidgetItem(QIcon(greyIcon(item)), QString());
        // The table takes ownership of the cells set on it.
        table->setItem(row, 0, iconCell);
        table->setItem(row, 1, new QTableWidgetItem(item.Name));
        table->setItem(row, 2, new QTableWidgetItem(FileTableModel::formatModTime(item.ModTime.toString())));
        // Folders and entries with a negative size get an empty cell, while an empty file still
        // shows its size of zero.
        const QString size
            = !item.IsDir && item.Size >= 0 ? FileSizeFormatter::readableFileSize(std::int64_t(item.Size)) : QString();
        auto *sizeCell = new QTableWidgetItem(size);
        sizeCell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 3, sizeCell);
    }
    const int shownRows = std::min<int>(kTableRows, int(items.size()));
    // Header, visible rows and both frame edges. Three items give 3 x 32 = 96 pixels of rows; 25
    // items give 10 x 32 = 320, and the rest is reached by scrolling.
    table->setFixedHeight(header->sizeHint().height() + shownRows * kDialogRowHeight + 2 * table->frameWidth());
    return table;
}

} // namespace

// Asks whether `items` may be copied or moved into `folder`. `copy` only selects the wording of
// the title: the caller has decided already, and the dialog does not change it.
DialogOverlay *openDropConfirmation(QWidget *context, const FileItemList &items, const FileItem &folder, bool copy)
{
    const auto texts = localizationProvider().value();
    const QString folderName = dropRule::confirmationFolderName(folder);
    const int count = int(items.size());
    const QString title = copy ? texts->confirmDragAndDropCopyText(count, folderName)
                               : texts->confirmDragAndDropMoveText(count, folderName);

    auto *content = new QWidget;
    content->setFixedWidth(600);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(10);
    column->addWidget(itemTable(items));
    column->addSpacing(10);
    auto *box = new QCheckBox(asWritten(texts->settingsConfirmDragAndDrop()));
    box->setObjectName(QStringLiteral("confirmDragAndDropBox"));
    // Set before the signal is connected, so showing the current setting does not write it back.
    box->setChecked(settingsControllerProvider().state()->confirmDragAndDrop);
    // The setting changes as soon as the box is toggled. Cancelling the dialog afterwards does not
    // restore it.
    QObject::connect(box, &QCheckBox::stateChanged, box,
        [](int state) { settingsControllerProvider().updateConfirmDragAndDrop(state == Qt::Checked); });
    column->addWidget(box);
    // Taller than the window, the content scrolls.
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content keeps its own size and the area scrolls over it, instead of squeezing it to fit.
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the vertical bar is added to the 600 pixels of content. The horizontal bar is
    // switched off, so a part covered by the vertical bar could not be scrolled into view.
    scroll->setFixedWidth(600 + scroll->verticalScrollBar()->sizeHint().width());
    // Keeps the area from growing taller than its content when the window has height to spare.
    scroll->setMaximumHeight(content->sizeHint().height() + 2);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    auto *ok = dialogTextButton(texts->ok(), "okButton");
    auto *dialog = new CustomDialog(titleLabel(title), scroll, { cancel, ok });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = false });
    // The connections below need the overlay as their target and as their context object, so
    // nothing more can be set up without it.
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

// Opens the dialog behind New Folder and Rename. The field and the action button share one
// handler, actOnName(), which closes the dialog with the name or keeps it open and shows the
// problem.
DialogOverlay *openNameDialog(QWidget *context, const NameDialog &spec)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("nameField"));
    field->setPlaceholderText(spec.hint);
    field->setMinimumWidth(360);
    auto *problem = new QLabel;
    problem->setObjectName(QStringLiteral("nameProblem"));
    // A message is shown literally, so characters such as < and & in it are not read as markup.
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    // Hidden until a check refuses a name.
    problem->hide();
    column->addWidget(field);
    column->addWidget(problem);

    // The title and the action are fixed English texts, and so is Cancel: one language a dialog.
    auto *cancel = dialogTextButton(QStringLiteral("Cancel"), "cancelButton");
    auto *action = dialogTextButton(spec.actionText, "actionButton");
    auto *dialog = new CustomDialog(titleLabel(spec.title), content, { cancel, action }, 25.0);
    useCommandSpacing(dialog);
    // A size of zero or less keeps the title's usual font; Rename asks for 25 pixels.
    if (spec.titleFontSize > 0) {
        QFont font = dialog->title()->font();
        font.setPixelSize(spec.titleFontSize);
        dialog->title()->setFont(font);
    }
    // A dismissal gives an invalid value, which callers tell from a name with isValid().
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = QVariant() });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    // The plain pointers become guarded ones when they are passed to actOnName(), which may wait
    // on the check longer than the dialog lives. The check is copied, since `spec` belongs to the
    // caller.
    const auto act = [overlay, field, problem, action, check = spec.check] {
        fireAndForget(actOnName(overlay, field, problem, action, check), QStringLiteral("nameDialog"));
    };
    QObject::connect(action, &QPushButton::clicked, overlay, act);
    QObject::connect(field, &QLineEdit::returnPressed, overlay, act);
    // The message goes away with the user's next edit, as it spoke of the former text. textEdited
    // is not raised by a setText() call.
    QObject::connect(field, &QLineEdit::textEdited, problem, &QWidget::hide);
    field->setFocus();
    return overlay;
}

// Asks before `items` are deleted. The entries are dereferenced for their names, so none may be
// null.
DialogOverlay *openDeleteDialog(QWidget *context, const FileItemList &items)
{
    // The full count, which the title and the message state even when the list of names is cut
    // short.
    const QString number = QString::number(items.size());
    QStringList names;
    for (const FileItemPtr &item : items)
        names.append(item->Name);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        textLabel(QStringLiteral("Are you sure you want to delete ") + number + QStringLiteral(" item(s)?"),
            { .name = "deleteMessage", .wrap = true }));
    column->addWidget(textLabel(namedList(names), { .name = "deleteNames", .wrap = true }));
    auto *cancel = dialogTextButton(QStringLiteral("Cancel"), "cancelButton");
    auto *remove = dialogTextButton(QStringLiteral("Delete"), "deleteButton");
    auto *dialog = new CustomDialog(titleLabel(QStringLiteral("Delete ") + number + QStringLiteral(" item(s)?")),
        content, { cancel, remove }, 25.0);
    useCommandSpacing(dialog);
    // "Delete" can come only from the Delete button; closing the dialog in another way counts as
    // "Cancel".
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = QStringLiteral("Cancel") });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QStringLiteral("Cancel")); });
    QObject::connect(remove, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QStringLiteral("Delete")); });
    return overlay;
}

// Asks what to do with names that already exist in the target, one question for all the conflicts.
// The answer is "replace", "skip" or "cancel" in lower case, unlike the delete dialog's answers,
// so the caller's comparison must match that.
DialogOverlay *openConflictQuestion(QWidget *context, const ConflictQuestion &question)
{
    const auto texts = localizationProvider().value();
    QStringList names;
    bool merges = false;
    bool otherKinds = false;
    for (const NameConflict &conflict : question.conflicts) {
        // A conflict between a file and a folder is described by what is already there. Otherwise
        // a merge is marked as such, and a plain clash shows just the name.
        if (conflict.kindDiffers())
            names.append(conflict.existingIsDir ? texts->nameConflictFolderThere(conflict.name)
                                                : texts->nameConflictFileThere(conflict.name));
        else
            names.append(conflict.merges() ? texts->nameConflictMerged(conflict.name) : conflict.name);
        // Gathered over the whole list, so each note below appears once, however many names it
        // applies to.
        merges = merges || conflict.merges();
        otherKinds = otherKinds || conflict.kindDiffers();
    }
    // Replace is offered only where it can replace something: never an entry of the other kind.
    const bool canReplace = question.canReplace();
    auto *content = new QWidget;
    content->setMinimumWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(textLabel(namedList(names), { .name = "conflictNames", .wrap = true }));
    if (merges)
        column->addWidget(textLabel(texts->nameConflictMergeNote(), { .name = "conflictMergeNote", .wrap = true }));
    if (otherKinds)
        column->addWidget(textLabel(texts->nameConflictKindNote(), { .name = "conflictKindNote", .wrap = true }));
    // Without a Replace button the question must not mention replacing, so the text follows
    // canReplace as the button does.
    column->addWidget(textLabel(canReplace ? texts->nameConflictQuestion() : texts->nameConflictSkipQuestion(),
        { .name = "conflictQuestion", .wrap = true }));
    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    // Null when replacing is not offered; the button list and the connections below both test for
    // it.
    auto *replace = canReplace ? dialogTextButton(texts->replace(), "replaceButton") : nullptr;
    auto *skip = dialogTextButton(texts->skip(), "skipButton");
    const QString title = texts->nameConflictTitle(int(question.conflicts.size()), question.targetName);
    QList<QWidget *> buttons { cancel };
    if (replace)
        buttons.append(replace);
    // Skip stands last, where Enter presses: Enter replaces nothing.
    buttons.append(skip);
    auto *dialog = new CustomDialog(titleLabel(title), content, buttons, 25.0);
    useCommandSpacing(dialog);
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = QStringLiteral("cancel") });
    if (!overlay)
        return nullptr;
    // Pairs each button with its answer, so that a click finishes the dialog with that text.
    for (const auto &[button, answer] :
        { std::pair { cancel, "cancel" }, std::pair { replace, "replace" }, std::pair { skip, "skip" } }) {
        if (!button)
            continue;
        const QString result = QLatin1String(answer);
        QObject::connect(button, &QPushButton::clicked, overlay, [overlay, result] { overlay->finish(result); });
    }
    return overlay;
}

// Joins names one to a line, with a limit on the length. Up to 10 names are all listed; 12 names
// give the first 10 and a last line for the 2 left out.
QString namedList(const QStringList &names)
{
    // mid() returns the whole list when it holds fewer names than asked for, so short and empty
    // lists need no case of their own.
    QStringList lines = names.mid(0, kNamesShown);
    if (names.size() > kNamesShown)
        lines.append(localizationProvider().value()->andNMore(int(names.size() - kNamesShown)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace explorerDialogs
