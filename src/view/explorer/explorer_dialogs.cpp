#include "view/explorer/explorer_dialogs.h"

#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/drop_rule.h"
#include "model/file_table_model.h"
#include "model/file_type_display.h"
#include "util/file_size_formatter.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

constexpr int kTableRows = 10;
constexpr int kRowHeight = 32;

QLabel *titleLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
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
    if (fileIconColor(shape) == grey || icon.isNull())
        return icon;
    QPainter painter(&icon);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(icon.rect(), grey);
    return icon;
}

QTableWidget *itemTable(const FileItemList &items)
{
    const auto texts = localizationProvider().value();
    auto *table = new QTableWidget(int(items.size()), 4);
    table->setObjectName(QStringLiteral("dropItemTable"));
    table->setHorizontalHeaderLabels({ QString(), texts->name(), texts->dateModified(), texts->size() });
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setIconSize(QSize(24, 24));
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->resizeSection(0, 40);
    header->resizeSection(2, 150);
    header->resizeSection(3, 100);
    for (int row = 0; row < items.size(); ++row) {
        const FileItem &item = *items.at(row);
        auto *iconCell = new QTableWidgetItem(QIcon(greyIcon(item)), QString());
        table->setItem(row, 0, iconCell);
        table->setItem(row, 1, new QTableWidgetItem(item.Name));
        table->setItem(row, 2, new QTableWidgetItem(FileTableModel::formatModTime(item.ModTime)));
        const QString size
            = !item.IsDir && item.Size >= 0 ? FileSizeFormatter::readableFileSize(std::int64_t(item.Size)) : QString();
        auto *sizeCell = new QTableWidgetItem(size);
        sizeCell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 3, sizeCell);
    }
    const int shownRows = std::min<int>(kTableRows, int(items.size()));
    table->setFixedHeight(header->sizeHint().height() + shownRows * kRowHeight + 2 * table->frameWidth());
    return table;
}

} // namespace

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
    auto *box = new QCheckBox(texts->settingsConfirmDragAndDrop());
    box->setObjectName(QStringLiteral("confirmDragAndDropBox"));
    box->setChecked(settingsControllerProvider().state()->confirmDragAndDrop);
    QObject::connect(box, &QCheckBox::stateChanged, box,
        [](int state) { settingsControllerProvider().updateConfirmDragAndDrop(state == Qt::Checked); });
    column->addWidget(box);
    // Taller than the window, the content scrolls.
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(600 + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMaximumHeight(content->sizeHint().height() + 2);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    auto *ok = dialogTextButton(texts->ok(), "okButton");
    auto *dialog = new CustomDialog(titleLabel(title), scroll, { cancel, ok });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = false });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

DialogOverlay *openNameDialog(QWidget *context, const NameDialog &spec)
{
    const auto texts = localizationProvider().value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("nameField"));
    field->setPlaceholderText(spec.hint);
    field->setMinimumWidth(360);
    auto *problem = new QLabel;
    problem->setObjectName(QStringLiteral("nameProblem"));
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    problem->hide();
    column->addWidget(field);
    column->addWidget(problem);

    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    auto *action = dialogTextButton(spec.actionText, "actionButton");
    auto *dialog = new CustomDialog(titleLabel(spec.title), content, { cancel, action }, 25.0);
    useCommandSpacing(dialog);
    if (spec.titleFontSize > 0) {
        QFont font = dialog->title()->font();
        font.setPixelSize(spec.titleFontSize);
        dialog->title()->setFont(font);
    }
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = QVariant() });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    const auto act = [overlay, field, problem, check = spec.check] {
        const NameCheck verdict = check ? check(field->text()) : NameCheck { .name = field->text().trimmed() };
        if (verdict.verdict == NameCheck::Verdict::empty || verdict.name.isEmpty()) {
            overlay->finish(QVariant());
            return;
        }
        if (!verdict.ok()) {
            problem->setText(verdict.message);
            problem->show();
            field->setFocus();
            return;
        }
        overlay->finish(verdict.name);
    };
    QObject::connect(action, &QPushButton::clicked, overlay, act);
    QObject::connect(field, &QLineEdit::returnPressed, overlay, act);
    QObject::connect(field, &QLineEdit::textEdited, problem, &QWidget::hide);
    field->setFocus();
    return overlay;
}

DialogOverlay *openDeleteDialog(QWidget *context, qsizetype count)
{
    const QString number = QString::number(count);
    auto *message
        = new QLabel(QStringLiteral("Are you sure you want to delete ") + number + QStringLiteral(" item(s)?"));
    message->setObjectName(QStringLiteral("deleteMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *cancel = dialogTextButton(QStringLiteral("Cancel"), "cancelButton");
    auto *remove = dialogTextButton(QStringLiteral("Delete"), "deleteButton");
    auto *dialog = new CustomDialog(titleLabel(QStringLiteral("Delete ") + number + QStringLiteral(" item(s)?")),
        message, { cancel, remove }, 25.0);
    useCommandSpacing(dialog);
    DialogOverlay *overlay = DialogOverlay::open(context, dialog, { .dismissResult = QStringLiteral("Cancel") });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QStringLiteral("Cancel")); });
    QObject::connect(remove, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QStringLiteral("Delete")); });
    return overlay;
}

} // namespace explorerDialogs
