/*
 * Derives the pages' text colours from the theme's panel colour, builds glyph paths, and creates
 * the line edit bound to the caller's string. In that field the validator filters an edit first,
 * and textChanged then copies the result into the string.
 */
#include "view/jobs/sync_job_pages.h"

#include "controller/add_job_state.h"
#include "l10n/localization_notifier.h"
#include "view/app_theme.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

#include <l10n/app_localizations.h>

namespace
{

// The job name field's filter: only the admitted characters stay, and no more than 80 of
// them; a character typed into a full field is dropped.
class JobNameValidator : public QValidator
{
public:
    explicit JobNameValidator(QLineEdit *field)
        : QValidator(field)
        , m_last(field->text())
    {
        // validate() is given only the proposed text, so the field's last text is kept here to
        // tell a full field from a long paste.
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
            // At the limit of 80, typing one more gives 81 and is refused, while pasting 20 onto
            // 70 is cut back to 80.
            if (m_last.size() >= AddJobState::kJobNameMaxLength)
                return Invalid;
            kept.truncate(AddJobState::kJobNameMaxLength);
        }
        input = kept;
        // Characters dropped before the cursor pull it left: at position 5 with two of them
        // dropped it becomes 3.
        pos = std::min<int>(keptBeforeCursor, int(kept.size()));
        return Acceptable;
    }

private:
    QString m_last;
};

} // namespace

namespace syncJobPages
{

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
    // Labels draw with WindowText and line edits with Text, so setting both serves either kind.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLineEdit *jobNameLineEdit(QString *name)
{
    auto *field = new QLineEdit;
    field->setValidator(new JobNameValidator(field));
    // Filled before the connection below, so the initial text is not written back to `name`.
    field->setText(AddJobState::filteredJobName(*name));
    field->setPlaceholderText(localizationProvider().value()->allowedCharacters());
    QObject::connect(field, &QLineEdit::textChanged, field, [name](const QString &text) { *name = text; });
    return field;
}

} // namespace syncJobPages
