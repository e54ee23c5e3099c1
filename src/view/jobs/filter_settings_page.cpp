#include "view/jobs/filter_settings_page.h"

#include "l10n/localization_notifier.h"
#include "model/filter_settings.h"
#include "model/filter_tree_model.h"
#include "view/jobs/filter_tree_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

constexpr int kLimitFieldWidth = 50;
constexpr int kRuleFieldWidth = 320;
constexpr int kTreeWidth = 400;
constexpr int kTreeHeight = 260;
constexpr int kSampleIndent = 40;

QLineEdit *limitField(const QString &text, const char *name)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(QLatin1String(name));
    field->setFixedWidth(kLimitFieldWidth);
    return field;
}

QLabel *plainLabel(const char *name)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    return label;
}

// One limit: its check box with the text, the field, and what follows the field.
QHBoxLayout *limitRow(QCheckBox *box, QLineEdit *field, QWidget *trailing = nullptr)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(box);
    row->addWidget(field);
    if (trailing) {
        row->addWidget(trailing);
    }
    row->addStretch(1);
    return row;
}

} // namespace

FilterSettingsPage::FilterSettingsPage(FilterSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_model(new FilterTreeModel(settings, this))
{
    setObjectName(QStringLiteral("filterSettingsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("filterSettingsScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scrollArea);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("filterSettingsContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_maxSizeBox = new QCheckBox;
    m_maxSizeBox->setObjectName(QStringLiteral("maxSizeEnabledBox"));
    m_maxSizeField = limitField(settings->maxSizeController, "maxSizeField");
    auto *megabytes = new QLabel(QStringLiteral("MB"));
    megabytes->setObjectName(QStringLiteral("maxSizeUnitLabel"));
    layout->addLayout(limitRow(m_maxSizeBox, m_maxSizeField, megabytes));

    m_maxAgeBox = new QCheckBox;
    m_maxAgeBox->setObjectName(QStringLiteral("maxAgeEnabledBox"));
    m_maxAgeField = limitField(settings->maxAgeController, "maxAgeField");
    layout->addLayout(limitRow(m_maxAgeBox, m_maxAgeField));

    m_sampleLabel = plainLabel("maxAgeSampleLabel");
    QFont small = m_sampleLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_sampleLabel->setFont(small);
    // The grey of hints, in the palette of the panel it stands on.
    m_sampleLabel->setForegroundRole(QPalette::PlaceholderText);
    m_sampleLabel->setContentsMargins(kSampleIndent, 0, 0, 0);
    layout->addWidget(m_sampleLabel);

    m_maxDepthBox = new QCheckBox;
    m_maxDepthBox->setObjectName(QStringLiteral("maxDepthEnabledBox"));
    m_maxDepthField = limitField(settings->maxDepthController, "maxDepthField");
    m_maxDepthField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_maxDepthField));
    layout->addLayout(limitRow(m_maxDepthBox, m_maxDepthField));

    layout->addSpacing(6);
    m_excludeLabel = plainLabel("excludeRulesLabel");
    layout->addWidget(m_excludeLabel);

    auto *treeBox = new QFrame;
    treeBox->setObjectName(QStringLiteral("filterTreeBox"));
    treeBox->setFixedSize(kTreeWidth, kTreeHeight);
    treeBox->setStyleSheet(QStringLiteral("QFrame#filterTreeBox { border: 1px solid #9e9e9e; }"));
    auto *treeLayout = new QVBoxLayout(treeBox);
    treeLayout->setContentsMargins(1, 1, 1, 1);
    m_tree = new FilterTreeView(m_model, treeBox);
    treeLayout->addWidget(m_tree);
    layout->addWidget(treeBox);

    auto *ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(8);
    m_ruleField = new QLineEdit(settings->filterRuleController);
    m_ruleField->setObjectName(QStringLiteral("filterRuleField"));
    m_ruleField->setFixedWidth(kRuleFieldWidth);
    m_addButton = new QPushButton;
    m_addButton->setObjectName(QStringLiteral("addFilterRuleButton"));
    ruleRow->addWidget(m_ruleField);
    ruleRow->addWidget(m_addButton);
    ruleRow->addStretch(1);
    layout->addLayout(ruleRow);
    layout->addStretch(1);

    m_scrollArea->setWidget(content);

    const auto bindFlag = [this](QCheckBox *box, bool FilterSettings::*flag) {
        box->setChecked(m_settings->*flag);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool checked) {
            m_settings->*flag = checked;
            Q_EMIT changed();
        });
    };
    bindFlag(m_maxSizeBox, &FilterSettings::maxSizeEnabled);
    bindFlag(m_maxAgeBox, &FilterSettings::maxAgeEnabled);
    bindFlag(m_maxDepthBox, &FilterSettings::maxDepthEnabled);

    const auto bindText = [this](QLineEdit *field, QString FilterSettings::*text) {
        connect(field, &QLineEdit::textChanged, this, [this, text](const QString &value) {
            if (m_settings->*text != value) {
                m_settings->*text = value;
                Q_EMIT changed();
            }
        });
    };
    bindText(m_maxSizeField, &FilterSettings::maxSizeController);
    bindText(m_maxAgeField, &FilterSettings::maxAgeController);
    bindText(m_maxDepthField, &FilterSettings::maxDepthController);
    bindText(m_ruleField, &FilterSettings::filterRuleController);

    connect(m_addButton, &QPushButton::clicked, this, &FilterSettingsPage::addRule);
    connect(m_model, &FilterTreeModel::treeChanged, this, &FilterSettingsPage::changed);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &FilterSettingsPage::retranslate);
    retranslate();
}

void FilterSettingsPage::reload()
{
    const QSignalBlocker blockers[] = { QSignalBlocker(m_maxSizeBox), QSignalBlocker(m_maxAgeBox),
        QSignalBlocker(m_maxDepthBox), QSignalBlocker(m_maxSizeField), QSignalBlocker(m_maxAgeField),
        QSignalBlocker(m_maxDepthField), QSignalBlocker(m_ruleField) };
    m_maxSizeBox->setChecked(m_settings->maxSizeEnabled);
    m_maxAgeBox->setChecked(m_settings->maxAgeEnabled);
    m_maxDepthBox->setChecked(m_settings->maxDepthEnabled);
    m_maxSizeField->setText(m_settings->maxSizeController);
    m_maxAgeField->setText(m_settings->maxAgeController);
    m_maxDepthField->setText(m_settings->maxDepthController);
    m_ruleField->setText(m_settings->filterRuleController);
    m_model->reload();
}

void FilterSettingsPage::resetScrollPosition()
{
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void FilterSettingsPage::retranslate()
{
    const auto texts = localizationProvider().value();
    m_maxSizeBox->setText(texts->dontSyncFilesOver());
    m_maxAgeBox->setText(texts->dontSyncFilesOlderThanThis());
    m_sampleLabel->setText(texts->dontSyncFilesOlderThanThisSample());
    m_maxDepthBox->setText(texts->dontSyncFolderOverThisDepth());
    m_excludeLabel->setText(texts->specifyWhichFilesOrFileTypesToExclude());
    m_ruleField->setPlaceholderText(texts->fileNameOrFileExtension());
    m_addButton->setText(texts->add());
}

void FilterSettingsPage::addRule()
{
    m_model->addRule();
    m_tree->expand(m_model->othersIndex());
}
