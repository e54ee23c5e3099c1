/*
 * Shows one step as a translated number line above a wrapping title, which is larger and bold
 * while the step is current. A language change rebuilds the number line from m_step; the title
 * stays as given until setTitle() replaces it.
 */
#include "view/jobs/step_indicator.h"

#include "l10n/localization_notifier.h"

#include <QLabel>
#include <QVBoxLayout>

StepIndicator::StepIndicator(int step, const QString &title, bool isCurrent, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_isCurrent(isCurrent)
    , m_stepLabel(new QLabel)
    , m_titleLabel(new QLabel(title))
{
    setObjectName(QStringLiteral("stepIndicator%1").arg(step));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);
    m_stepLabel->setObjectName(QStringLiteral("stepNumber"));
    m_titleLabel->setObjectName(QStringLiteral("stepTitle"));
    m_titleLabel->setWordWrap(true);
    // The labels are created without a parent; adding them to this widget's layout makes them its
    // children.
    column->addWidget(m_stepLabel);
    column->addWidget(m_titleLabel);
    setCurrent(isCurrent);
    retranslate();
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &StepIndicator::retranslate);
}

QString StepIndicator::title() const
{
    return m_titleLabel->text();
}

QString StepIndicator::stepText() const
{
    return m_stepLabel->text();
}

void StepIndicator::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

void StepIndicator::setCurrent(bool isCurrent)
{
    // There is no early return for an unchanged value: the constructor has already stored the flag
    // and relies on this call to set the fonts.
    m_isCurrent = isCurrent;
    QFont font = m_titleLabel->font();
    font.setPixelSize(isCurrent ? 15 : 14);
    font.setBold(isCurrent);
    m_titleLabel->setFont(font);
    QFont stepFont = m_stepLabel->font();
    stepFont.setBold(false);
    m_stepLabel->setFont(stepFont);
}

void StepIndicator::retranslate()
{
    // With the word "Step" and m_step 2 the label reads "Step 2".
    m_stepLabel->setText(localizationProvider().value()->step() + QLatin1Char(' ') + QString::number(m_step));
}
