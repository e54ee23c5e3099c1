/*
 * Stacks the settings sections in one column inside a scroll area. The constructor builds
 * everything and keeps no pointers, as Qt's parent chain owns the sections.
 */
#include "view/settings/settings_categories.h"

#include "view/settings/embedded_rclone_section.h"
#include "view/settings/etc_section.h"
#include "view/settings/general_section.h"
#include "view/settings/interface_section.h"
#include "view/settings/locations_section.h"
#include "view/settings/network_section.h"
#include "view/settings/restore_all_settings_section.h"

#include <QVBoxLayout>

SettingsCategories::SettingsCategories(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SettingsCategories"));
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 16, 8);
    column->setSpacing(kSectionGap);
    column->addWidget(new GeneralSection);
    column->addWidget(new LocationsSection);
    column->addWidget(new InterfaceSection);
    column->addWidget(new EmbeddedRcloneSection);
    column->addWidget(new NetworkSection);
    column->addWidget(new EtcSection);
    column->addWidget(new RestoreAllSettingsSection);
    // The stretch takes any spare height, so in a tall viewport the sections stay together at the
    // top instead of being spread out.
    column->addStretch(1);
    setWidget(list);
    // The list follows the viewport's width, which is why the horizontal scroll bar can be off; a
    // section with a larger minimum width would be cut off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}
