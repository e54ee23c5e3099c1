/*
 * Builds the page's fields and rule tree and keeps them in step with the data it edits through raw
 * pointers. An edit travels from widget to data: handlers bound in the constructor write the new
 * value through the pointer and emit changed(). reload() is the way back, from data to widgets,
 * with the widgets' signals blocked so that loading does not count as editing. Texts that depend
 * on the language are set in retranslate(), which runs at the end of construction and on each
 * language change.
 */
#include "view/jobs/filter_settings_page.h"

#include "l10n/localization_notifier.h"
#include "model/filter_settings.h"
#include "model/filter_tree_model.h"
#include "model/sync_options.h"
#include "view/components/shown_text.h"
#include "view/components/text_label.h"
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
constexpr int kFilterTreeWidth = 400;
constexpr int kTreeHeight = 260;
constexpr int kSampleIndent = 40;

QLineEdit *limitField(const QString &text, const char *name)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(QLatin1String(name));
    field->setFixedWidth(kLimitFieldWidth);
    return field;
}

// One limit: its check box with the text, the field, and what follows the field.
QHBoxLayout *limitRow(QCheckBox *box, QLineEdit *field, QWidget *trailing = nullptr)
{
    // The closing stretch takes the spare width, so box, field and trailing widget stay together
    // at the left.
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

// The fields get their values before their signals are connected, so filling them here emits no
// changed(). The bindings keep the addresses of members of `settings` and `options`, so both
// objects must stay where they are while the page lives.
FilterSettingsPage::FilterSettingsPage(FilterSettings *settings, SyncOptions *options, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_options(options)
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
    m_maxSizeField = limitField(options->maxSize.text, "maxSizeField");
    auto *megabytes = new QLabel(QStringLiteral("MB"));
    megabytes->setObjectName(QStringLiteral("maxSizeUnitLabel"));
    layout->addLayout(limitRow(m_maxSizeBox, m_maxSizeField, megabytes));

    m_maxAgeBox = new QCheckBox;
    m_maxAgeBox->setObjectName(QStringLiteral("maxAgeEnabledBox"));
    m_maxAgeField = limitField(options->maxAge.text, "maxAgeField");
    layout->addLayout(limitRow(m_maxAgeBox, m_maxAgeField));

    m_sampleLabel = textLabel({}, { .name = "maxAgeSampleLabel" });
    QFont small = m_sampleLabel->font();
    // A 10-point label font becomes 8.5 points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_sampleLabel->setFont(small);
    // The grey of hints, in the palette of the panel it stands on.
    m_sampleLabel->setForegroundRole(QPalette::PlaceholderText);
    m_sampleLabel->setContentsMargins(kSampleIndent, 0, 0, 0);
    layout->addWidget(m_sampleLabel);

    m_maxDepthBox = new QCheckBox;
    m_maxDepthBox->setObjectName(QStringLiteral("maxDepthEnabledBox"));
    m_maxDepthField = limitField(options->maxDepth.text, "maxDepthField");
    // Typing is limited to digits, and the pattern also accepts an empty field: "12" passes, "-1"
    // and "1.5" do not.
    m_maxDepthField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_maxDepthField));
    layout->addLayout(limitRow(m_maxDepthBox, m_maxDepthField));

    layout->addSpacing(6);
    m_excludeLabel = textLabel({}, { .name = "excludeRulesLabel" });
    layout->addWidget(m_excludeLabel);

    auto *treeBox = new QFrame;
    treeBox->setObjectName(QStringLiteral("filterTreeBox"));
    treeBox->setFixedSize(kFilterTreeWidth, kTreeHeight);
    // The rule names the box itself because the tree view is a QFrame too: a plain QFrame selector
    // would draw a second border around the tree.
    treeBox->setStyleSheet(QStringLiteral("QFrame#filterTreeBox { border: 1px solid #9e9e9e; }"));
    auto *treeLayout = new QVBoxLayout(treeBox);
    // One pixel on each side keeps the tree from covering the border.
    treeLayout->setContentsMargins(1, 1, 1, 1);
    m_tree = new FilterTreeView(m_model, treeBox);
    treeLayout->addWidget(m_tree);
    layout->addWidget(treeBox);

    auto *ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(8);
    // A rule typed but not yet added is kept in the settings, so a page built anew over them shows
    // it again.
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

    // Copies each change of a field into the string behind it. The inner lambda holds `text` by
    // value, as it runs long after this helper is gone. Text equal to the stored one is not
    // announced.
    const auto bindText = [this](QLineEdit *field, QString *text) {
        connect(field, &QLineEdit::textChanged, this, [this, text](const QString &value) {
            if (*text != value) {
                *text = value;
                Q_EMIT changed();
            }
        });
    };
    const auto bindLimit = [this, &bindText](QCheckBox *box, QLineEdit *field, SyncOptions::Limit *limit) {
        // Set before toggled() is connected, or a limit that is already on would be reported as an
        // edit.
        box->setChecked(limit->enabled);
        connect(box, &QCheckBox::toggled, this, [this, limit](bool checked) {
            limit->enabled = checked;
            Q_EMIT changed();
        });
        bindText(field, &limit->text);
    };
    bindLimit(m_maxSizeBox, m_maxSizeField, &options->maxSize);
    bindLimit(m_maxAgeBox, m_maxAgeField, &options->maxAge);
    bindLimit(m_maxDepthBox, m_maxDepthField, &options->maxDepth);
    bindText(m_ruleField, &settings->filterRuleController);

    connect(m_addButton, &QPushButton::clicked, this, &FilterSettingsPage::addRule);
    connect(m_model, &FilterTreeModel::treeChanged, this, &FilterSettingsPage::changed);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &FilterSettingsPage::retranslate);
    retranslate();
}

void FilterSettingsPage::reload()
{
    // The blockers last until the method returns, so no value set below is written back or
    // announced. The model is not blocked: a treeChanged() from its reload still goes out as
    // changed().
    const QSignalBlocker blockers[] = { QSignalBlocker(m_maxSizeBox), QSignalBlocker(m_maxAgeBox),
        QSignalBlocker(m_maxDepthBox), QSignalBlocker(m_maxSizeField), QSignalBlocker(m_maxAgeField),
        QSignalBlocker(m_maxDepthField), QSignalBlocker(m_ruleField) };
    m_maxSizeBox->setChecked(m_options->maxSize.enabled);
    m_maxAgeBox->setChecked(m_options->maxAge.enabled);
    m_maxDepthBox->setChecked(m_options->maxDepth.enabled);
    m_maxSizeField->setText(m_options->maxSize.text);
    m_maxAgeField->setText(m_options->maxAge.text);
    m_maxDepthField->setText(m_options->maxDepth.text);
    m_ruleField->setText(m_settings->filterRuleController);
    m_model->reload();
}

void FilterSettingsPage::resetScrollPosition()
{
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void FilterSettingsPage::retranslate()
{
    // Sets labels, captions and the placeholder but no field's content, so a language switch does
    // not count as an edit.
    const auto texts = localizationProvider().value();
    m_maxSizeBox->setText(asWritten(texts->dontSyncFilesOver()));
    m_maxAgeBox->setText(asWritten(texts->dontSyncFilesOlderThanThis()));
    m_sampleLabel->setText(texts->dontSyncFilesOlderThanThisSample());
    m_maxDepthBox->setText(asWritten(texts->dontSyncFolderOverThisDepth()));
    m_excludeLabel->setText(texts->specifyWhichFilesOrFileTypesToExclude());
    m_ruleField->setPlaceholderText(texts->fileNameOrFileExtension());
    m_addButton->setText(asWritten(texts->add()));
}

void FilterSettingsPage::addRule()
{
    // No text is passed: the binding of the rule field has already stored each edit in
    // filterRuleController of the settings the model was given. The index of "Others" is asked for
    // after the rule is added, so it fits the tree as it then stands, and expanding it brings the
    // new rule into view.
    m_model->addRule();
    m_tree->expand(m_model->othersIndex());
}
