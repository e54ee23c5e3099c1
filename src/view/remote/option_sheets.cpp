/*
 * Builds the two sheets from shared parts: a content widget with a column layout, one entry per
 * value, and a panel at the bottom that scrolls when the content is too tall. Both public
 * functions prepare the content and the entries, then hand them to openSheet(), which wires the
 * clicks and opens the overlay. A click on an entry first finishes the overlay with the value and
 * then calls the caller's function.
 */
#include "view/remote/option_sheets.h"

#include "view/app_theme.h"
#include "view/components/dialog_overlay.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

constexpr double kMaxHeightShare = 0.6;

// A sheet filling the window's width at its bottom; the rest of the window stays shaded and
// closes the sheet when clicked (the overlay sees presses that the sheet leaves alone).
class BottomSheet : public QWidget
{
public:
    explicit BottomSheet(QWidget *content)
    {
        setObjectName(QStringLiteral("bottomSheet"));
        m_panel = new QFrame(this);
        m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
        // Presses that no child of the panel accepts stop here; passed on to the parents, a click
        // on the panel's margin would reach the overlay and close the sheet.
        m_panel->setAttribute(Qt::WA_NoMousePropagation);
        m_panel->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(m_panel);
        column->setContentsMargins(0, 12, 0, 12);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // The content is resized to the viewport's width, so long help wraps; the sideways scroll
        // bar can therefore stay off.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area becomes the owner of the content; m_content is kept just to ask for its
        // size.
        scroll->setWidget(content);
        column->addWidget(scroll);
        m_content = content;
    }

    QWidget *panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The content, the column's margins of 12 above and below, and 4 spare pixels. In a window
        // 1000 high, content of 300 gives a panel of 328 at y = 672; content of 900 is capped at
        // 600 and scrolls.
        const int wanted = m_content->sizeHint().height() + 24 + 4;
        const int height = std::min(wanted, int(this->height() * kMaxHeightShare));
        m_panel->setGeometry(0, this->height() - height, width(), height);
    }

private:
    QFrame *m_panel;
    QWidget *m_content;
};

// One entry of a sheet: a bold first line, an optional second one; the whole entry is the
// click target.
class SheetEntry : public QWidget
{
public:
    SheetEntry(const QString &title, const QString &help, std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the entry when the pointer enters or leaves; paintEvent() relies on
        // that to draw and remove the tint.
        setAttribute(Qt::WA_Hover);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 16, 8);
        column->setSpacing(2);
        auto *value = new QLabel(title);
        value->setObjectName(QStringLiteral("entryValue"));
        value->setTextFormat(Qt::PlainText);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        column->addWidget(value);
        // The entries "true" and "false" come without help and get no second line.
        if (!help.isEmpty()) {
            auto *text = new QLabel(help);
            text->setObjectName(QStringLiteral("entryHelp"));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            column->addWidget(text);
        }
        setObjectName(QStringLiteral("sheetEntry"));
        setProperty("value", title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        QColor tint = appThemeProvider().value().colors().secondary;
        tint.setAlphaF(0.2);
        painter.fillRect(rect(), tint);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The callback comes last, as it finishes the overlay that holds this entry; nothing here
        // may use the entry afterwards.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Adds one entry per pair of value and help below whatever `content` holds already, then opens the
// sheet. The layout of `content` must be a QVBoxLayout, as sheetContent() makes it, because the
// cast is unchecked.
DialogOverlay *openSheet(QWidget *context, QWidget *content, const QList<std::pair<QString, QString>> &entries,
    std::function<void(QString)> picked)
{
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    // The entries are built before the overlay exists, so their callbacks share this holder, which
    // is filled once the overlay is open. The QPointer inside turns null when the overlay is
    // deleted.
    auto overlay = std::make_shared<QPointer<DialogOverlay>>();
    // One copy of the function for all entries, so any state it carries is shared and not copied
    // per entry.
    auto shared = std::make_shared<std::function<void(QString)>>(std::move(picked));
    for (const auto &[value, help] : entries) {
        const QString chosen = value;
        // A click that comes when the overlay is gone or finished already is dropped, so `picked`
        // runs at most once per sheet.
        column->addWidget(new SheetEntry(value, help, [overlay, shared, chosen] {
            if (!*overlay || (*overlay)->isFinished())
                return;
            (*overlay)->finish(chosen);
            (*shared)(chosen);
        }));
    }
    // Keeps the entries together at the top if the content gets more height than it needs.
    column->addStretch(1);
    *overlay = DialogOverlay::open(context, new BottomSheet(content),
        { .dismissResult = QVariant(), .placement = DialogOverlay::Placement::fill });
    return *overlay;
}

QWidget *sheetContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return content;
}

} // namespace

DialogOverlay *showExamplesSheet(QWidget *context, const Option &option, std::function<void(QString)> picked)
{
    QList<std::pair<QString, QString>> entries;
    // Only the help is prepared for display; the value goes through as it is, since it is also
    // what `picked` receives.
    for (const Example &example : option.Examples)
        entries.append({ example.Value, helpForDisplay(example.Help) });
    return openSheet(context, sheetContent(), entries, std::move(picked));
}

DialogOverlay *showBoolSheet(QWidget *context, const Option &option, std::function<void(QString)> picked)
{
    QWidget *content = sheetContent();
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 4, 16, 8);
    headerColumn->setSpacing(10);
    auto *name = new QLabel(option.Name);
    name->setObjectName(QStringLiteral("sheetTitle"));
    name->setTextFormat(Qt::PlainText);
    QFont big = name->font();
    big.setPixelSize(20);
    big.setBold(true);
    name->setFont(big);
    headerColumn->addWidget(name);
    auto *help = new QLabel(helpForDisplay(option.Help));
    help->setObjectName(QStringLiteral("sheetHelp"));
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    headerColumn->addWidget(help);
    // The header and the divider go in before openSheet() appends the entries, which puts them on
    // top.
    column->addWidget(header);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    return openSheet(context, content,
        { { QStringLiteral("true"), QString() }, { QStringLiteral("false"), QString() } }, std::move(picked));
}
