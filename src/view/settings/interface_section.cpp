/*
 * Builds the check boxes and the colour list of one settings section and ties each to a method of
 * the settings controller. User input goes straight from a widget to the controller, while
 * rebuild() copies the settings record into the widgets with their signals blocked, so that
 * showing a value does not store it again. The colour labels depend on the palette as well as on
 * the colours, so they are recomputed on a theme or palette change.
 */
#include "view/settings/interface_section.h"

#include "controller/settings_controller.h"
#include "view/app_theme.h"
#include "view/components/text_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

// Filled on the first call and shared afterwards. The constructor takes the order of the entries
// from it, and rebuild() falls back on the label "Blue", so that label has to stay in the list.
const QList<std::pair<QString, std::uint32_t>> &InterfaceSection::themeColors()
{
    static const QList<std::pair<QString, std::uint32_t>> colors = {
        { QStringLiteral("Cyan"), 0xFF00BCD4 },
        { QStringLiteral("Blue"), 0xFF2196F3 },
        { QStringLiteral("Green"), 0xFF4CAF50 },
        { QStringLiteral("Yellow"), 0xFFFFEB3B },
        { QStringLiteral("Red"), 0xFFF44336 },
        { QStringLiteral("Purple"), 0xFF9C27B0 },
        { QStringLiteral("Orange"), 0xFFFF9800 },
    };
    return colors;
}

// The member pointer is captured by value and applied to the controller that the provider returns
// at the moment of the toggle, so one helper serves every setting whose setter takes a bool.
QCheckBox *InterfaceSection::checkBox(const char *name, Text text, void (SettingsController::*setter)(bool))
{
    auto *box = translated(new QCheckBox, std::move(text));
    box->setObjectName(QLatin1String(name));
    connect(box, &QCheckBox::toggled, this, [setter](bool on) { (settingsControllerProvider().*setter)(on); });
    return box;
}

InterfaceSection::InterfaceSection(QWidget *parent)
    : SettingsSection(
        "Interface", [](const AppLocalizations &l) { return l.interface(); }, true, parent)
{
    // Built by hand instead of through checkBox(), because the controller method behind it takes a
    // ThemeMode and not a bool.
    m_darkMode = translated(new QCheckBox, [](const AppLocalizations &l) { return l.darkMode(); });
    m_darkMode->setObjectName(QStringLiteral("darkModeBox"));
    // The dialog offers light and dark; only restoring sets the system mode.
    connect(m_darkMode, &QCheckBox::toggled, this,
        [](bool on) { settingsControllerProvider().updateThemeMode(on ? ThemeMode::dark : ThemeMode::light); });
    body()->addWidget(m_darkMode);

    m_themeColor = new QComboBox;
    m_themeColor->setObjectName(QStringLiteral("themeColorBox"));
    m_themeColor->setIconSize(QSize(24, 24));
    for (const auto &[label, argb] : themeColors()) {
        QPixmap square(24, 24);
        square.fill(QColor::fromRgba(argb));
        // Kept as quint32, the same type that findData() in rebuild() searches for and that the
        // readers of the item data ask for.
        m_themeColor->addItem(QIcon(square), label, QVariant::fromValue<quint32>(argb));
    }
    // Has to follow the loop, since it recolours the entries already in the list.
    updateColorLabels();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &InterfaceSection::updateColorLabels);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so a colour
    // shown by rebuild() is never stored from here.
    connect(m_themeColor, &QComboBox::activated, this, [this](int index) {
        settingsControllerProvider().updateThemeColor(m_themeColor->itemData(index).value<quint32>());
    });
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(
        translated(textLabel({}, { .wrap = true }), [](const AppLocalizations &l) { return l.themeColor(); }), 2);
    colorRow->addWidget(m_themeColor, 4);
    body()->addLayout(colorRow);

    m_confirmDragAndDrop = checkBox(
        "confirmDragAndDropBox", [](const AppLocalizations &l) { return l.settingsConfirmDragAndDrop(); },
        &SettingsController::updateConfirmDragAndDrop);
    body()->addWidget(m_confirmDragAndDrop);

    auto *jobsRow = new QHBoxLayout;
    jobsRow->addWidget(
        translated(textLabel({}, { .wrap = true }), [](const AppLocalizations &l) { return l.jobsViewItems(); }), 2);
    m_download = checkBox(
        "downloadBox", [](const AppLocalizations &l) { return l.download(); },
        &SettingsController::updateShowDownloadJobs);
    m_upload = checkBox(
        "uploadBox", [](const AppLocalizations &l) { return l.upload(); }, &SettingsController::updateShowUploadJobs);
    m_sync = checkBox(
        "syncBox", [](const AppLocalizations &l) { return l.sync(); }, &SettingsController::updateShowSyncJobs);
    jobsRow->addWidget(m_download, 1);
    jobsRow->addWidget(m_upload, 1);
    jobsRow->addWidget(m_sync, 1);
    jobsRow->addStretch(1);
    body()->addLayout(jobsRow);

    m_showJobStateLog = checkBox(
        "showJobStateLogBox", [](const AppLocalizations &l) { return l.showJobStateLog(); },
        &SettingsController::updateShowJobStateLog);
    body()->addWidget(m_showJobStateLog);
    start();
}

void InterfaceSection::updateColorLabels()
{
    // Each label is written in its own colour, deepened until it reads on the list: yellow on
    // white would not.
    const QColor ground = m_themeColor->palette().color(QPalette::Base);
    for (int i = 0; i < m_themeColor->count(); ++i) {
        // Starts from the ARGB value in the item data, not from the foreground set last time, so
        // repeated calls do not shift a colour further and further.
        const QColor color = QColor::fromRgba(m_themeColor->itemData(i).value<quint32>());
        m_themeColor->setItemData(i, legibleOn(ground, color), Qt::ForegroundRole);
    }
}

void InterfaceSection::changeEvent(QEvent *event)
{
    SettingsSection::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColorLabels();
}

void InterfaceSection::rebuild(const SettingsState &state)
{
    const auto set = [](QCheckBox *box, bool on) {
        // setChecked() emits toggled when the state changes, and that would call the setter. With
        // a stored system mode the dark box is unchecked; if it was checked before, an unblocked
        // signal would store light over the system mode.
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    set(m_darkMode, state.themeMode == ThemeMode::dark);
    set(m_confirmDragAndDrop, state.confirmDragAndDrop);
    set(m_download, state.showDownloadJobs);
    set(m_upload, state.showUploadJobs);
    set(m_sync, state.showSyncJobs);
    set(m_showJobStateLog, state.showJobStateLog);
    // A stored colour that is none of the seven shows as Blue; the stored one stays in force.
    int index = m_themeColor->findData(QVariant::fromValue<quint32>(state.themeColor));
    // For example, 0xFF000000 is not in the list: findData() returns -1 and the text search gives
    // index 1, the place of Blue.
    if (index < 0)
        index = m_themeColor->findText(QStringLiteral("Blue"));
    const QSignalBlocker block(m_themeColor);
    m_themeColor->setCurrentIndex(index);
}
