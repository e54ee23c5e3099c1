/*
 * Builds the three about boxes and shows them in overlays. Each show method hands a newly built
 * box to openBox(), which ties the box's closeRequested() signal to the end of its overlay; the
 * close buttons do no more than raise that signal. Links open nothing by themselves: linkLabel()
 * passes their address to a callback, which shows another box or calls openAddress(). Link and
 * band colours are read from the theme while a box is built, whereas the version line and the
 * "Close" text are also renewed when the language changes.
 */
#include "view/about/tarnwick_about_dialog.h"

#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/app_links.h"
#include "view/about/about_box_frame.h"
#include "view/app_theme.h"
#include "view/components/address_opener.h"
#include "view/components/dialog_overlay.h"
#include "view/components/shown_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString kEngineLicenceHolder = QStringLiteral("Copyright (C) 2019 by Nick Craig-Wood");

// Goes into a plain-text label, where the "\n\n" pairs make the gaps between paragraphs.
const QString kMitPermission = QStringLiteral(
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated "
    "documentation files (the \"Software\"), to deal in the Software without restriction, including without "
    "limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the "
    "Software, and to permit persons to whom the Software is furnished to do so, subject to the following "
    "conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all copies or substantial "
    "portions of the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
    "AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE "
    "OR OTHER DEALINGS IN THE SOFTWARE.");

// Address and text are escaped, so a quote or "&" in them cannot break the markup; `color` is
// inserted as it is and must be a CSS colour such as "#808080". One arg() call with three values
// replaces them in a single pass, so a "%20" or "%2" inside an address is not taken for a
// placeholder.
QString anchor(const QString &href, const QString &text, const QString &color)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%3; text-decoration:underline;\">%2</a>")
        .arg(href.toHtmlEscaped(), text.toHtmlEscaped(), color);
}

// A label whose links run `onLink` with their address instead of opening anything themselves.
QLabel *linkLabel(const QString &html, const char *name, std::function<void(QString)> onLink)
{
    auto *label = new QLabel(html);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // With this on, the label would open the address itself and not emit linkActivated, and
    // `onLink` would never run.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    // The label is also the context of the connection, so the callback goes when the label does.
    // This lets callers capture the box that contains the label.
    QObject::connect(label, &QLabel::linkActivated, label, [onLink](const QString &href) { onLink(href); });
    return label;
}

// The fixed plain format keeps Qt from guessing: "<" or "&" in the text shows as written instead
// of being read as markup.
QLabel *plain(const QString &text, const char *name = nullptr)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// A band across the box in one colour, its corners on the box's edge rounded like the box.
class Band : public QWidget
{
public:
    // The edge of the box that the band lies on; the corners on that side are the rounded ones.
    enum class Edge { top, bottom };

    Band(QColor color, Edge edge)
        : m_color(color)
        , m_edge(edge)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        const QRectF r = rect();
        QPainterPath path;
        // The rounded shape and the rectangle overlap. Under the default odd-even rule the overlap
        // would become a hole; the winding rule keeps it filled. For a top band 40 high the
        // rectangle covers 20 to 40 and so squares the lower corners.
        path.setFillRule(Qt::WindingFill);
        // The radius must match the one in AboutBoxFrame::paintEvent(), or the band's corners
        // stick out of the box or leave a gap.
        path.addRoundedRect(r, 10, 10);
        // Square corners on the side that meets the rest of the box.
        if (m_edge == Edge::top)
            path.addRect(r.adjusted(0, r.height() / 2, 0, 0));
        else
            path.addRect(r.adjusted(0, 0, 0, -r.height() / 2));
        // Merged into one outline first, so that no inner edges of the two shapes are left in the
        // path.
        painter.drawPath(path.simplified());
    }

private:
    QColor m_color;
    Edge m_edge;
};

// The catalogue's "Close", in the language of the moment.
QPushButton *closeButton(AboutBoxFrame *box)
{
    auto *button = new QPushButton(asWritten(localizationProvider().value()->close()));
    // The notifier is shared and not tied to this box; with the button as context, the connection
    // ends when the button is destroyed and the lambda's pointer is not used after that.
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, button,
        [button] { button->setText(asWritten(localizationProvider().value()->close())); });
    button->setObjectName(QStringLiteral("closeButton"));
    button->setCursor(Qt::PointingHandCursor);
    // Signal to signal: the button closes nothing itself, and without the connection made in
    // openBox() a press has no effect.
    QObject::connect(button, &QPushButton::clicked, box, &AboutBoxFrame::closeRequested);
    return button;
}

// The title band of the Rclone and Qt boxes. It rounds its upper corners, so it has to be the
// first item of a column without top or side margins.
QWidget *header(const QString &title)
{
    auto *band = new Band(appThemeProvider().value().colors().secondary, Band::Edge::top);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(20, 14, 20, 14);
    QLabel *label = plain(title, "aboutTitle");
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the palette role a label draws its plain text in; the colour is the theme's
    // counterpart to the band's secondary colour.
    palette.setColor(QPalette::WindowText, appThemeProvider().value().colors().textOnSecondary);
    label->setPalette(palette);
    layout->addWidget(label);
    return band;
}

// Shows `box` in an overlay over `context` and returns that overlay, or null when none was opened;
// callers have to allow for null.
DialogOverlay *openBox(QWidget *context, AboutBoxFrame *box)
{
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, box);
    // The overlay is the context of the connection, so a close request that comes after its
    // destruction no longer reaches the lambda.
    if (overlay)
        QObject::connect(box, &AboutBoxFrame::closeRequested, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

// The links' blue, darkened or lightened until it reads on `ground`.
QString linkBlueOn(const QColor &ground)
{
    // name() gives the "#rrggbb" form that anchor() puts into its style attribute.
    return legibleOn(ground, QColor(0x1E, 0x88, 0xE5)).name();
}

} // namespace

// Global::appVersion comes first and the application object's version steps in when it is empty.
// The word before the number is fetched on each call, which is why the language handler can simply
// call this again.
QString TarnwickAboutDialog::versionLine()
{
    const QString version = Global::appVersion.isEmpty() ? QCoreApplication::applicationVersion() : Global::appVersion;
    return localizationProvider().value()->version() + QLatin1Char(' ') + version;
}

// The box is returned without a parent. showAboutDialog() passes it on to an overlay; a caller
// that uses it in another way must see to its ownership.
AboutBoxFrame *TarnwickAboutDialog::buildMainAboutDialog(QWidget *)
{
    auto *content = new QWidget;
    auto *box = new AboutBoxFrame(450, content);
    // Replaces the general name set by the frame's constructor, so that each of the three boxes
    // can be found by its own name.
    box->setObjectName(QStringLiteral("mainAboutBox"));
    auto *column = new QVBoxLayout(content);
    // No margins or spacing here, so that the bottom band reaches the box's edges and its corners
    // meet the rounded ones; the inner layouts bring their own margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(20, 16, 12, 8);
    auto *banner = new QLabel;
    banner->setObjectName(QStringLiteral("banner"));
    QPixmap image(QStringLiteral(":/assets/images/app_banner.png"));
    // Two image pixels count as one layout unit, so an image 400 pixels wide takes up 200. It has
    // to be set before setPixmap(), because the label keeps its own copy.
    image.setDevicePixelRatio(2.0);
    banner->setPixmap(image);
    top->addWidget(banner, 0, Qt::AlignBottom);
    QLabel *version = plain(versionLine(), "versionLine");
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, version,
        [version] { version->setText(versionLine()); });
    QFont small = version->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    version->setFont(small);
    // plain() turns word wrap on; it is off here so that the version stays on one line beside the
    // banner.
    version->setWordWrap(false);
    top->addWidget(version, 0, Qt::AlignBottom);
    // Takes up the spare width, which pushes the close icon to the right end of the row.
    top->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setAutoRaise(true);
    close->setIcon(box->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    QObject::connect(close, &QToolButton::clicked, box, &AboutBoxFrame::closeRequested);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *links = new QVBoxLayout;
    links->setContentsMargins(20, 8, 20, 16);
    // Grey links, dark or light enough to read on the box.
    const AppColorScheme &scheme = appThemeProvider().value().colors();
    const QString grey = legibleOn(scheme.surface, QColor(0x80, 0x80, 0x80)).name();
    // "#rclone" only makes the text a link. The callback ignores it and opens the next box with
    // this one as its context; this box is not asked to close.
    links->addWidget(linkLabel(anchor(QStringLiteral("#rclone"), QStringLiteral("About Rclone"), grey),
        "aboutRcloneLink", [box](const QString &) { showAboutRcloneDialog(box); }));
    links->addWidget(linkLabel(anchor(QStringLiteral("#qt"), QStringLiteral("About Qt"), grey), "aboutQtLink",
        [box](const QString &) { showAboutQtDialog(box); }));
    column->addLayout(links);

    const AppColorScheme &colors = appThemeProvider().value().colors();
    auto *band = new Band(colors.primary, Band::Edge::bottom);
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(20, 12, 20, 12);
    // A build without the maker's site has no agreement page to open.
    const QString eula = AppLinks::eulaUrl();
    if (!eula.isEmpty()) {
        // The link lies on the primary-coloured band, so it takes the theme's text colour for that
        // ground instead of the grey used above.
        QLabel *link
            = linkLabel(anchor(eula, QStringLiteral("End User License Agreement"), colors.textOnPrimary.name()),
                "eulaLink", [box](const QString &href) { openAddress(box, href); });
        bandColumn->addWidget(link, 0, Qt::AlignRight);
    }
    bandColumn->addWidget(closeButton(box), 0, Qt::AlignHCenter);
    column->addWidget(band);
    return box;
}

AboutBoxFrame *TarnwickAboutDialog::buildAboutRcloneDialog(QWidget *)
{
    auto *content = new QWidget;
    auto *box = new AboutBoxFrame(700, content);
    box->setObjectName(QStringLiteral("aboutRcloneBox"));
    auto *column = new QVBoxLayout(content);
    // Zero at the top and sides lets the title band touch the box's edges; the 16 below keeps the
    // last button off the border, as this box has no bottom band.
    column->setContentsMargins(0, 0, 0, 16);
    column->addWidget(header(QStringLiteral("About Rclone")));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 0);
    const QString blue = linkBlueOn(appThemeProvider().value().colors().surface);
    // The sentence is shown as rich text and the anchor is ready markup, so the finished text must
    // not be escaped again.
    body->addWidget(linkLabel(
        QStringLiteral("Tarnwick drives the rclone executable installed beside it, or the one chosen in the settings; "
                       "the connection manager shows the version that this engine reports, and new versions are "
                       "available from the %1.")
            .arg(anchor(AppLinks::engineDownloadsUrl(), QStringLiteral("rclone home page"), blue)),
        "distributionNote", [box](const QString &href) { openAddress(box, href); }));
    body->addWidget(plain(QStringLiteral("Rclone is licensed under the MIT License:\n")));

    auto *panel = new QFrame;
    // The style sheet below selects the panel by this name, so the two must change together.
    // Without the selector the background would also apply to the labels inside the panel.
    panel->setObjectName(QStringLiteral("licencePanel"));
    const bool dark = appThemeProvider().value().isDark();
    const QColor panelColor = dark ? QColor(0x42, 0x42, 0x42) : QColor(0xFF, 0xFF, 0xFF);
    panel->setStyleSheet(
        QStringLiteral("#licencePanel { background: %1; border-radius: 8px; }").arg(panelColor.name()));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(16, 12, 16, 12);
    const QString author = AppLinks::engineLicenceAuthorUrl();
    // The address serves as both target and visible text. Its blue is worked out against the
    // panel's own colour, as the panel may differ from the surface that `blue` was made for.
    panelColumn->addWidget(linkLabel(
        kEngineLicenceHolder.toHtmlEscaped() + QLatin1Char(' ') + anchor(author, author, linkBlueOn(panelColor)),
        "licenceHolder", [box](const QString &href) { openAddress(box, href); }));
    panelColumn->addWidget(plain(kMitPermission, "licenceText"));
    body->addWidget(panel);
    body->addWidget(closeButton(box), 0, Qt::AlignRight);
    column->addLayout(body);
    return box;
}

AboutBoxFrame *TarnwickAboutDialog::buildAboutQtDialog(QWidget *)
{
    auto *content = new QWidget;
    auto *box = new AboutBoxFrame(600, content);
    box->setObjectName(QStringLiteral("aboutQtBox"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->addWidget(header(QStringLiteral("About Qt")));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 0);
    const QString blue = linkBlueOn(appThemeProvider().value().colors().surface);
    const QString docs = AppLinks::toolkitDocumentationUrl();
    // qVersion() names the Qt library loaded at run time, which can be newer than the one the
    // program was built with.
    body->addWidget(linkLabel(QStringLiteral("Tarnwick is built with Qt %1, the cross-platform application framework "
                                             "of The Qt Company and the Qt Project (%2).")
                                  .arg(QString::fromLatin1(qVersion()).toHtmlEscaped(), anchor(docs, docs, blue)),
        "toolkitNote", [box](const QString &href) { openAddress(box, href); }));
    body->addWidget(linkLabel(anchor(AppLinks::toolkitLicenceUrl(), QStringLiteral("View Licenses"), blue),
        "viewLicensesLink", [box](const QString &href) { openAddress(box, href); }));
    body->addWidget(closeButton(box), 0, Qt::AlignRight);
    column->addLayout(body);
    return box;
}

DialogOverlay *TarnwickAboutDialog::showAboutDialog(QWidget *context)
{
    return openBox(context, buildMainAboutDialog(context));
}

// Also called from the link in the main about box, which then passes itself as `context`.
DialogOverlay *TarnwickAboutDialog::showAboutRcloneDialog(QWidget *context)
{
    return openBox(context, buildAboutRcloneDialog(context));
}

DialogOverlay *TarnwickAboutDialog::showAboutQtDialog(QWidget *context)
{
    return openBox(context, buildAboutQtDialog(context));
}
