/*
 * Builds the widgets for one option and reports what the user does with them, tagged with the
 * row's index. The constructor copies what it needs from the option into child widgets; later
 * edits and drop-down clicks leave as signals. The way back is showRequiredState(), by which the
 * owner shows or hides the error line after judging the value itself.
 */
#include "view/remote/option_row.h"

#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/components/wrapped_text_label.h"
#include "view/tinted_icon.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace
{
// The field's own line before any validation, as the engine's catalogue is English too.
const QString kRequiredInEnglish = QStringLiteral("This field is required");

// One drawing of the drop-down arrow per colour: a backend's page has dozens of them.
QIcon dropDownIcon(const QColor &color)
{
    // Keyed by colour with its alpha and kept until the program ends, so a colour not met before
    // adds one entry and rows of the same colour share it.
    static QHash<QRgb, QIcon> icons;
    auto it = icons.find(color.rgba());
    if (it == icons.end())
        it = icons.insert(color.rgba(),
            tintedSvgIcon(QStringLiteral(":/assets/images/remote/arrow_drop_down.svg"), color, QSize(20, 20)));
    return *it;
}
} // namespace

OptionRow::OptionRow(int index, const Option &option, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_name(option.Name)
{
    setObjectName(QStringLiteral("option_") + option.Name);
    const auto texts = localizationProvider().value();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(15);

    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    auto *label = new QLabel(option.Name + (option.Required ? QStringLiteral("*") : QString()));
    // Plain text keeps Qt from reading a name that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("optionLabel"));
    fieldColumn->addWidget(label);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(0);
    m_field = new QLineEdit(option.controller);
    m_field->setObjectName(QStringLiteral("optionField"));
    // Two separate tests: isSecret() decides whether the typing is masked, IsPassword further down
    // picks the wording of the stored-value note.
    if (option.isSecret())
        m_field->setEchoMode(QLineEdit::Password);
    fieldRow->addWidget(m_field, 1);
    // For other options m_suffix stays null, so callers of suffixButton() must test it.
    if (!option.Examples.isEmpty() || option.Type == QLatin1String("bool")) {
        m_suffix = new QToolButton;
        m_suffix->setObjectName(QStringLiteral("optionSuffix"));
        m_suffix->setAutoRaise(true);
        m_suffix->setIcon(dropDownIcon(appThemeProvider().value().colors().onSurface));
        m_suffix->setIconSize(QSize(20, 20));
        m_suffix->setCursor(Qt::PointingHandCursor);
        connect(m_suffix, &QToolButton::clicked, this, [this] { Q_EMIT suffixPressed(m_index); });
        fieldRow->addWidget(m_suffix);
    }
    fieldColumn->addLayout(fieldRow);
    if (option.keepsStoredValue) {
        // A line of its own under the field, wrapped: as a placeholder the sentence was cut.
        m_storedNote = new WrappedTextLabel(option.IsPassword ? texts->storedPasswordKept() : texts->storedValueKept());
        m_storedNote->setObjectName(QStringLiteral("optionStoredNote"));
        m_storedNote->setForegroundRole(QPalette::PlaceholderText);
        fieldColumn->addWidget(m_storedNote);
    }
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("optionError"));
    // Palettes, not style sheets: a style sheet over a page of eighty rows costs more than
    // the rows themselves.
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(0xd3, 0x2f, 0x2f));
    m_error->setPalette(red);
    m_error->setVisible(false);
    fieldColumn->addWidget(m_error);
    // Takes up the spare height when the help is taller than the field, which keeps label and
    // field at the top.
    fieldColumn->addStretch(1);
    row->addLayout(fieldColumn, 1);

    m_help = new WrappedTextLabel(helpForDisplay(option.Help));
    m_help->setObjectName(QStringLiteral("optionHelp"));
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_help, 2);

    // Connected after the field got its first text, so building a row does not report a change.
    connect(
        m_field, &QLineEdit::textChanged, this, [this](const QString &text) { Q_EMIT valueChanged(m_index, text); });
}

void OptionRow::showRequiredState(bool missing, bool validated)
{
    // The text is refreshed on each call while the value is missing, even if the line shows
    // already, as `validated` may have changed its language.
    if (missing)
        m_error->setText(validated ? localizationProvider().value()->thisFieldIsRequired() : kRequiredInEnglish);
    // isVisibleTo() ignores whether the row itself is on screen. With isVisible(), a row on a
    // hidden page would count its error as hidden, skip the hiding when the value is filled in,
    // and show a stale error once the page appears.
    if (m_error->isVisibleTo(this) != missing)
        m_error->setVisible(missing);
}
