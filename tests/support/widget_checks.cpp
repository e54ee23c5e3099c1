/*
 * Finds texts a user could not read, in two ways. clippedTexts() works from geometry: Fit compares
 * the room a text needs with the room its widget leaves for it. unreadableTexts() works from
 * pixels: Reader takes the commonest colour of a spot in a screenshot as its ground and the colour
 * standing out most against it as its ink, and measures their contrast. Both walk the widgets from
 * shownWidgets(), choose a handler by a chain of casts whose order matters, and return sentences
 * without duplicates, none when nothing is wrong.
 */
#include "support/widget_checks.h"

#include "view/components/custom_buttons.h"
#include "view/components/custom_tab_item.h"
#include "view/components/outlined_button.h"
#include "view/remote/new_remote_step_bar.h"
#include "view/remote/usage_figure_line.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace
{

// The single character that Qt's eliding puts in for cut text. describe() shortens with three full
// stops instead.
const QChar kEllipsis(0x2026);

// Names a widget in a finding as Class#objectName "text". Line breaks become spaces to keep a
// finding on one line, and a text over 60 characters is cut to 57 plus three dots.
QString describe(const QWidget *widget, const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    return QStringLiteral("%1#%2 \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), shown);
}

QString plainText(const QAbstractButton *button)
{
    QString text = button->text();
    // A single "&" marks a mnemonic; "&&" is a shown "&".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The shown widgets under `root`, root included.
QList<QWidget *> shownWidgets(QWidget *root)
{
    QList<QWidget *> out { root };
    // isVisibleTo() asks whether a widget would show if the window did, so pages hidden in a stack
    // are left out even while the window itself is not on screen.
    const QWidget *window = root->window();
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisibleTo(window))
            out.append(w);
    return out;
}

// Adds no state and overrides nothing; it makes the protected sectionSizeFromContents() callable
// for Fit::header().
struct HeaderAccess : QHeaderView {
    using QHeaderView::sectionSizeFromContents;
};

// Tells whether a cut text is one that may be cut, by comparing what stands before the first
// ellipsis: "Holiday pho…" matches the allowed "Holiday photos". Without an ellipsis the whole
// text is the stem, as left(-1) returns everything.
bool isElidedUserText(const QString &shown, const QStringList &allowed)
{
    const QString stem = shown.left(shown.indexOf(kEllipsis));
    for (const QString &text : allowed)
        if (text.startsWith(stem))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Fit

struct Fit {
    // Held by reference, so the caller's list must outlive the Fit.
    const QStringList &allowed;
    QStringList findings;

    // Records a finding when a text needs more than it has. With 100 px of room, 101 passes and
    // 102 is reported. `what` completes the sentence, so it names the direction measured.
    void need(const QWidget *w, const QString &text, int needed, int has, const char *what = "wide")
    {
        // A pixel of rounding either way.
        if (needed > has + 1)
            findings.append(QStringLiteral("%1 needs %2 px %3, has %4")
                                .arg(describe(w, text))
                                .arg(needed)
                                .arg(QLatin1String(what))
                                .arg(has));
    }
    // Catches a text that already carries an ellipsis. Such a text fits its widget, so the width
    // check alone would pass it.
    void elided(const QWidget *w, const QString &shown)
    {
        if (shown.contains(kEllipsis) && !isElidedUserText(shown, allowed))
            findings.append(QStringLiteral("%1 is cut with an ellipsis").arg(describe(w, shown)));
    }

    // A widget inside a scroll area that does not scroll sideways is cut where it reaches
    // past the area's right edge.
    void inView(const QWidget *w, const QString &text)
    {
        // Climbs through all enclosing scroll areas, because an inner area may show the widget
        // fully while an outer one cuts it.
        for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
            const auto *area = qobject_cast<const QAbstractScrollArea *>(up);
            if (!area || area == w || area->horizontalScrollBar()->isVisible())
                continue;
            const QWidget *viewport = area->viewport();
            // Scroll bars and headers belong to the area but lie outside its viewport, so the
            // viewport's width says nothing about them.
            if (!viewport->isAncestorOf(w))
                continue;
            // The widget's right edge in viewport coordinates: at x 180 and 100 px wide it reaches
            // 280, which a viewport of 250 px cuts.
            const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
            need(w, text, right, viewport->width(), "from the left of its scrolling area");
        }
    }

    void label(QLabel *label)
    {
        const QString text = label->text();
        if (text.trimmed().isEmpty() || !label->pixmap().isNull())
            return;
        elided(label, text);
        inView(label, text);
        const QRect room
            = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        // An AutoText label is judged by mightBeRichText(), the test QLabel applies itself.
        const bool rich
            = label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize needed;
        if (rich) {
            // Font metrics would count the tags as characters, so HTML is laid out in a document
            // with the label's font and no margin of its own.
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(text);
            if (label->wordWrap())
                document.setTextWidth(room.width());
            // After setTextWidth() the document's size reports at least that width; idealWidth()
            // gives what the lines really take, so a word too long to wrap shows as too wide.
            needed = QSize(qCeil(label->wordWrap() ? document.idealWidth() : document.size().width()),
                qCeil(document.size().height()));
        } else {
            const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
            // 100000 stands for unlimited space. A wrapped label gets its real width, so too much
            // text shows up as missing height, an unwrapped one as missing width.
            const QRect bounds
                = label->fontMetrics().boundingRect(QRect(0, 0, label->wordWrap() ? room.width() : 100000, 100000),
                    flags | Qt::AlignLeft | Qt::AlignTop, text);
            needed = bounds.size();
        }
        need(label, text, needed.width(), room.width());
        need(label, text, needed.height(), room.height(), "high");
    }

    void button(QAbstractButton *button)
    {
        const QString text = plainText(button);
        if (text.trimmed().isEmpty())
            return;
        elided(button, text);
        inView(button, text);
        const int advance = button->fontMetrics().horizontalAdvance(text);
        // The icon plus a gap of 4 px: a 16 px icon takes 20 px from the text.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // Measured by its own size hint, ahead of the style-based cases below.
        if (qobject_cast<OutlinedButton *>(button)) {
            need(button, text, button->sizeHint().width(), button->width());
            return;
        }
        // The style is asked for the part left to the text once the indicator is taken off, so
        // another style or indicator size is followed by itself. The option is filled by hand
        // because initFrom() sets just the general widget state, not text or icon.
        if (auto *box = qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            option.icon = box->icon();
            option.iconSize = box->iconSize();
            const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            need(button, text, advance + icon, room.width());
            return;
        }
        if (auto *radio = qobject_cast<QRadioButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            need(button, text, advance + icon, room.width());
            return;
        }
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            // A style may give flat buttons a different contents rectangle, so the feature has to
            // be set before asking.
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            need(button, text, advance + icon, room.width());
            return;
        }
        // For the other button kinds, such as tool buttons, the size hint already counts text,
        // icon and padding.
        need(button, text, button->sizeHint().width(), button->width());
    }

    void iconTextButton(CustomIconTextButton *button)
    {
        // Its label shows only while the pointer rests on it, in the same room.
        QPushButton *label = button->labelButton();
        need(label, plainText(label), label->sizeHint().width(), button->width());
    }

    void lineEdit(QLineEdit *field)
    {
        // The position is checked for typed text and hint alike. The width is checked for the hint
        // alone, since typed text scrolls within the field.
        inView(field, field->text().isEmpty() ? field->placeholderText() : field->text());
        const QString hint = field->placeholderText();
        if (!field->text().isEmpty() || hint.isEmpty())
            return;
        elided(field, hint);
        QStyleOptionFrame option;
        option.initFrom(field);
        // The style takes this width off the contents, so a frameless field must pass 0 or it
        // would seem narrower than it is.
        option.lineWidth
            = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        // The 2 px a side are the inner margin QLineEdit keeps around its text, besides the text
        // margins.
        room.adjust(margins.left() + 2, 0, -margins.right() - 2, 0);
        // The buttons of actions stand inside the field.
        for (const QToolButton *action : field->findChildren<QToolButton *>())
            if (action->isVisibleTo(field)) {
                // A button in the left half moves the left limit, any other the right one: in a
                // 200 px field a button starting at x 176 leaves room up to 175. Taking the max or
                // min lets several buttons add up.
                if (action->geometry().center().x() < field->width() / 2)
                    room.setLeft(std::max(room.left(), action->geometry().right() + 1));
                else
                    room.setRight(std::min(room.right(), action->geometry().left() - 1));
            }
        need(field, hint, field->fontMetrics().horizontalAdvance(hint), room.width());
    }

    void comboBox(QComboBox *combo)
    {
        const QString text = combo->currentText();
        inView(combo, text);
        if (text.isEmpty())
            return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = text;
        // The edit field is what the style leaves beside the arrow. Only the current entry is
        // measured, not the others in the list.
        const QRect room
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
        need(combo, text, combo->fontMetrics().horizontalAdvance(text) + icon, room.width());
    }

    void header(QHeaderView *header)
    {
        if (!header->isVisibleTo(header->window()) || !header->model())
            return;
        const auto *access = static_cast<HeaderAccess *>(header);
        for (int section = 0; section < header->count(); ++section) {
            // A hidden section has size 0 and would be reported for any text.
            if (header->isSectionHidden(section))
                continue;
            const QString text
                = header->model()->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            // The header itself says what a section needs, margins included, so its font and style
            // are respected.
            need(header, text, access->sectionSizeFromContents(section).width(), header->sectionSize(section));
        }
    }

    void tabItem(CustomTabItem *tab)
    {
        // A tab without a width has not been laid out yet, and nothing could fit in it.
        if (tab->width() <= 0)
            return;
        const bool icon = !tab->icon().isNull();
        // 20 px of padding, and 22 px each for an icon and a close button: a 150 px tab with both
        // leaves 86 px to its label.
        const int room = tab->width() - 20 - (icon ? 22 : 0) - (tab->closeButton() ? 22 : 0);
        // The added ellipsis turns the label into a stem for isElidedUserText(), so a label that
        // is the start of an allowed text, or all of it, is not measured. An empty one would match
        // any allowed text, hence its own test.
        if (!isElidedUserText(tab->label() + kEllipsis, allowed) || tab->label().isEmpty())
            need(tab, tab->label(), tab->fontMetrics().horizontalAdvance(tab->label()), room);
    }

    void figureLine(UsageFigureLine *line)
    {
        const QFontMetrics metrics(line->textFont());
        const int dot = line->height(); // at most the dot, its gap and a space
        need(line, line->label() + QLatin1Char(' ') + line->sizeText(),
            metrics.horizontalAdvance(line->label()) + metrics.horizontalAdvance(line->sizeText()) + dot,
            line->width());
    }
};

// ---------------------------------------------------------------------------------------
// Contrast

struct Reader {
    // Read with window coordinates as pixel positions, so it must be an image of the whole window
    // with one pixel per widget pixel. Like `colors`, it is a reference and must outlive the
    // Reader.
    const QImage &shot;
    QWidget *window;
    const AppColorScheme &colors;
    QStringList findings;

    // Turns widget coordinates into a rectangle of the screenshot, cut to what is really on view.
    // visibleRegion() is empty for a widget that is not on screen, so the result is empty too and
    // the callers skip it.
    QRect inShot(const QWidget *w, const QRect &rect) const
    {
        const QRect visible = w->visibleRegion().boundingRect();
        const QRect r = rect.intersected(visible);
        if (r.isEmpty())
            return {};
        return QRect(w->mapTo(window, r.topLeft()), r.size()).intersected(shot.rect());
    }

    // The commonest colour in `rect`, leaving out what lies in `inner`: the ground.
    static QColor groundOf(const QImage &image, const QRect &rect, const QRect &inner = {})
    {
        // Alpha is forced to opaque so that pixels of one colour count together whatever their
        // alpha.
        QHash<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (!inner.contains(x, y))
                    ++counts[image.pixel(x, y) | 0xFF000000u];
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return QColor::fromRgb(best);
    }

    // Smoothed glyph edges are blends of text colour and ground, so the pixel with the highest
    // contrast comes nearest to the colour the text was drawn in. On a plain area no pixel beats
    // ratio 1 and the ground itself is returned, which then counts as unreadable.
    static QColor strongestAgainst(const QImage &image, const QRect &rect, const QColor &ground)
    {
        QColor best = ground;
        double ratio = 1;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = QColor::fromRgb(image.pixel(x, y));
                const double r = contrastRatio(c, ground);
                if (r > ratio) {
                    ratio = r;
                    best = c;
                }
            }
        return best;
    }

    bool isAccentFill(const QColor &ground) const
    {
        // A hovered or pressed accent fill is a shade of the accent, still a ground the theme
        // chose: the tapped history run sometimes shows 27 off it.
        const auto near = [](const QColor &a, const QColor &b) {
            // Adds up the differences of the three channels: 10, 10 and 7 make 27, within the 40
            // allowed.
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 40;
        };
        for (const QColor &fill : { colors.primary, colors.secondary, colors.error })
            if (near(ground, fill))
                return true;
        return false;
    }

    // Finds a spot that missed the theme, such as a white panel in a dark window, whose text may
    // still have enough contrast of its own. Accent fills are let through first, since they may be
    // light or dark in either theme.
    void checkGround(const QWidget *w, const QString &what, const QColor &ground)
    {
        if (isAccentFill(ground))
            return;
        // A ground counts as light when black stands out more on it than white.
        const bool light = contrastRatio(ground, Qt::black) > contrastRatio(ground, Qt::white);
        const bool dark = colors.brightness == Brightness::dark;
        // Equal flags are the mismatch: light ground with a dark theme, or a ground that is not
        // light with a theme that is not dark.
        if (light == dark)
            findings.append(
                QStringLiteral("%1 stands on %2, a %3 ground in the %4 theme")
                    .arg(describe(w, what), ground.name(), light ? QStringLiteral("light") : QStringLiteral("dark"),
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    // The text in `rect` (widget coordinates) against its ground.
    void text(const QWidget *w, const QString &what, const QRect &rect)
    {
        // Disabled controls are drawn faded; the WCAG contrast rule exempts them as well.
        if (!w->isEnabled() || what.trimmed().isEmpty())
            return;
        const QRect r = inShot(w, rect);
        if (r.width() < 2 || r.height() < 2)
            return;
        // Works as long as the ground covers more pixels than any single colour of the text, so
        // `rect` should hold little besides the two.
        const QColor ground = groundOf(shot, r);
        const QColor ink = strongestAgainst(shot, r, ground);
        const double ratio = contrastRatio(ink, ground);
        if (ratio < kMinimumContrast)
            findings.append(QStringLiteral("%1: %2 on %3 is %4:1")
                                .arg(describe(w, what), ink.name(), ground.name())
                                .arg(ratio, 0, 'f', 2));
        checkGround(w, what, ground);
    }

    // The outline of a control drawn at the edge of `box` (widget coordinates) against the
    // ground just outside it.
    void outline(const QWidget *w, const QString &what, const QRect &box, int corner = 6)
    {
        if (!w->isEnabled())
            return;
        const QRect r = inShot(w, box);
        // The box must be big enough for its corners, 16 by 14 px with the default of 6, and fully
        // in view: a clipped box lacks an edge, which would read as a weak outline.
        if (r.width() < 2 * corner + 4 || r.height() < 2 * corner + 2
            || r != QRect(w->mapTo(window, box.topLeft()), box.size()))
            return;
        // A ring 3 px wide around the box supplies the ground. A box that fills the screenshot has
        // no ring and is skipped.
        const QRect outside = r.adjusted(-3, -3, 3, 3).intersected(shot.rect());
        if (outside == r)
            return;
        const QColor ground = groundOf(shot, outside, r);
        // Each edge must show, two pixels deep along its straight part: the weakest counts.
        const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
        // 21 is the highest ratio WCAG contrast can reach, black on white, so a weaker edge
        // replaces it.
        double weakest = 21;
        QColor weakestInk = ground;
        // The bands stop `corner` pixels short of each end, because rounded corners leave ground
        // there: with l 10, rt 109 and corner 6 the top band runs from x 16 to 103.
        for (const QRect &band : { QRect(QPoint(l + corner, t), QPoint(rt - corner, t + 1)),
                 QRect(QPoint(l + corner, b - 1), QPoint(rt - corner, b)),
                 QRect(QPoint(l, t + corner), QPoint(l + 1, b - corner)),
                 QRect(QPoint(rt - 1, t + corner), QPoint(rt, b - corner)) }) {
            const QColor c = strongestAgainst(shot, band, ground);
            const double rr = contrastRatio(c, ground);
            if (rr < weakest) {
                weakest = rr;
                weakestInk = c;
            }
        }
        if (weakest < kMinimumContrast)
            findings.append(QStringLiteral("%1 outline: %2 on %3 is %4:1")
                                .arg(describe(w, what), weakestInk.name(), ground.name())
                                .arg(weakest, 0, 'f', 2));
    }

    void label(QLabel *label)
    {
        // A picture has colours of its own and no text to judge.
        if (!label->pixmap().isNull())
            return;
        text(label, label->text(), label->contentsRect());
    }

    void button(QAbstractButton *button)
    {
        const QString what = plainText(button);
        if (auto *box = qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            text(box, what, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
            // Checked even without a text, under the name "(box)". The corner of 3 lets a small
            // indicator through, from 10 by 8 px, where the default would skip it.
            outline(box, what.isEmpty() ? QStringLiteral("(box)") : what,
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box), 3);
            return;
        }
        if (auto *radio = qobject_cast<QRadioButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            // The text alone: a round indicator lacks the straight edges outline() looks for.
            text(radio, what, radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
            return;
        }
        if (what.isEmpty())
            return;
        auto *push = qobject_cast<QPushButton *>(button);
        // Whether a border is drawn is inferred: a push button that is not flat and whose own
        // style sheet does not contain "border: none". Changing how such a rule is spelled changes
        // what is checked here.
        const bool outlined = push && !push->isFlat() && !push->styleSheet().contains(QLatin1String("border: none"));
        // Keeps the border out of the text's rectangle, where its colour could pass for the ink
        // and hide a pale text.
        const int inset = outlined ? 3 : 0;
        text(button, what, button->rect().adjusted(inset, inset, -inset, -inset));
        if (outlined)
            outline(button, what, button->rect());
    }

    void lineEdit(QLineEdit *field)
    {
        const QString what = field->text().isEmpty() ? field->placeholderText() : field->text();
        // An empty field leaves text() at once, while its outline is still checked below under the
        // name "(field)". The 3 px inset keeps the frame out of the reading.
        text(field, what.isEmpty() ? QString() : what, field->rect().adjusted(3, 3, -3, -3));
        if (field->hasFrame())
            outline(field, what.isEmpty() ? QStringLiteral("(field)") : what, field->rect(), 4);
    }

    void comboBox(QComboBox *combo)
    {
        // Inset for the same reason as in lineEdit().
        text(combo, combo->currentText(), combo->rect().adjusted(3, 3, -3, -3));
        outline(combo, combo->currentText(), combo->rect(), 4);
    }

    // The handle of a scroll bar against the track beside it.
    void scrollBar(QScrollBar *bar)
    {
        // With nothing to scroll there is no handle to find.
        if (!bar->isEnabled() || bar->minimum() >= bar->maximum())
            return;
        // The style places the handle from these values, so range, position, page step and
        // direction must match the bar, or the pixels read would not be the handle's.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        QStyle *style = bar->style();
        const QRect track
            = inShot(bar, style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar));
        const QRect handle
            = inShot(bar, style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar));
        const bool vertical = bar->orientation() == Qt::Vertical;
        // The track left bare by the handle. Under 4 px there is too little ground to compare
        // with, and a handle under 8 px would keep less than 2 px after the inset of 3 a side
        // below.
        const int room = vertical ? track.height() - handle.height() : track.width() - handle.width();
        if (track.isEmpty() || handle.width() < 8 || handle.height() < 8 || room < 4)
            return;
        // The commonest colour serves for both: of the track without the handle, and of the
        // handle's middle, away from its rounded or smoothed edge.
        const QColor ground = groundOf(shot, track, handle);
        const QColor fill = groundOf(shot, handle.adjusted(3, 3, -3, -3));
        const double ratio = contrastRatio(fill, ground);
        if (ratio < kMinimumContrast)
            findings.append(QStringLiteral("%1 handle: %2 on %3 is %4:1")
                                .arg(describe(bar, QString()), fill.name(), ground.name())
                                .arg(ratio, 0, 'f', 2));
    }

    void header(QHeaderView *header)
    {
        if (!header->model())
            return;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString what
                = header->model()->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            // Counted from the viewport's edge with scrolling included, which is why the viewport
            // and not the header is passed to text().
            const int x = header->sectionViewportPosition(section);
            text(header->viewport(), what, QRect(x + 2, 2, header->sectionSize(section) - 4, header->height() - 4));
        }
    }

    void view(QAbstractItemView *view)
    {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QRect shown = view->viewport()->rect();
        // A std::function, because the lambda calls itself for the children of expanded rows.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    const QRect cell = view->visualRect(index);
                    // Cells scrolled out of view have no pixels in the screenshot.
                    if (cell.isEmpty() || !shown.intersects(cell))
                        continue;
                    const QString what = index.data(Qt::DisplayRole).toString();
                    // Icons stand beside the text in their own colours: the text alone is read.
                    if (what.isEmpty() || !index.data(Qt::DecorationRole).isNull())
                        continue;
                    text(view->viewport(), what, cell.adjusted(1, 1, -1, -1));
                }
                // Child rows hang off column 0 by Qt's convention. Other views than a tree show
                // one level, so they are not followed deeper.
                const QModelIndex first = model->index(row, 0, parent);
                if (auto *tree = qobject_cast<QTreeView *>(view); tree && tree->isExpanded(first))
                    walk(first);
            }
        };
        walk(QModelIndex());
    }
};

} // namespace

namespace widgetChecks
{

QStringList clippedTexts(QWidget *root, const QStringList &allowedToElide)
{
    Fit fit { allowedToElide, {} };
    for (QWidget *w : shownWidgets(root)) {
        // CustomIconTextButton is asked for before QAbstractButton, so that the general button
        // check cannot claim it first. The last branch covers the parts of a step bar, known just
        // by their parent and object name; a root without a parent is fine there, as qobject_cast
        // of null gives null.
        if (auto *label = qobject_cast<QLabel *>(w))
            fit.label(label);
        else if (auto *iconText = qobject_cast<CustomIconTextButton *>(w))
            fit.iconTextButton(iconText);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            fit.button(button);
        else if (auto *field = qobject_cast<QLineEdit *>(w))
            fit.lineEdit(field);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            fit.comboBox(combo);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            fit.header(header);
        else if (auto *tab = qobject_cast<CustomTabItem *>(w))
            fit.tabItem(tab);
        else if (auto *line = qobject_cast<UsageFigureLine *>(w))
            fit.figureLine(line);
        else if (qobject_cast<NewRemoteStepBar *>(w->parentWidget())
            && w->objectName().startsWith(QLatin1String("step")))
            fit.need(w, QStringLiteral("step title"), w->sizeHint().width(), w->width());
    }
    // Widgets alike in class, name, text and sizes give the same sentence, which is wanted once.
    fit.findings.removeDuplicates();
    return fit.findings;
}

QStringList unreadableTexts(QWidget *root, const QImage &shot, const AppColorScheme &colors)
{
    // `shot` must show root->window(), not `root` alone, because positions are mapped to the
    // window.
    Reader reader { shot, root->window(), colors, {} };
    for (QWidget *w : shownWidgets(root)) {
        // QHeaderView is itself a QAbstractItemView, so it has to be tested first, or view() would
        // read its model's cells instead of the section titles.
        if (auto *label = qobject_cast<QLabel *>(w))
            reader.label(label);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            reader.button(button);
        else if (auto *field = qobject_cast<QLineEdit *>(w))
            reader.lineEdit(field);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            reader.comboBox(combo);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            reader.header(header);
        else if (auto *bar = qobject_cast<QScrollBar *>(w))
            reader.scrollBar(bar);
        else if (auto *view = qobject_cast<QAbstractItemView *>(w))
            reader.view(view);
        else if (auto *tab = qobject_cast<CustomTabItem *>(w))
            reader.text(tab, tab->label(), tab->rect().adjusted(tab->icon().isNull() ? 10 : 32, 4, -10, -4));
        else if (auto *line = qobject_cast<UsageFigureLine *>(w)) {
            // The label after the dot, and the byte count in its own colour at the right end.
            const int size = QFontMetrics(line->textFont()).horizontalAdvance(line->sizeText());
            // Two readings, because the parts differ in colour and the stronger would hide the
            // weaker. With a line of 200 by 16 px and a count 60 px wide, the label is read from x
            // 16 to 137 and the count from 140 to 199.
            reader.text(line, line->label(), line->rect().adjusted(line->height(), 0, -size - 2, 0));
            reader.text(line, line->sizeText(), line->rect().adjusted(line->width() - size, 0, 0, 0));
        } else if (qobject_cast<NewRemoteStepBar *>(w->parentWidget())
            && w->objectName().startsWith(QLatin1String("step")))
            reader.text(w, QStringLiteral("step title"), w->rect().adjusted(32, 2, 0, -2));
    }
    reader.findings.removeDuplicates();
    return reader.findings;
}

} // namespace widgetChecks
