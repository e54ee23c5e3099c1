#include "view/explorer/explorer_panel_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {
std::array<QPointer<ExplorerPanelView>, 3> &shownPanels()
{
    static std::array<QPointer<ExplorerPanelView>, 3> panels;
    return panels;
}
} // namespace

ExplorerPanelView::ExplorerPanelView(bool isFirstPanel, int panelIndex, QWidget *parent)
    : QWidget(parent), m_isFirstPanel(isFirstPanel), m_panelIndex(panelIndex)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Explorer"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    if (panelIndex >= 0 && panelIndex < 3)
        shownPanels()[panelIndex] = this;
}

ExplorerPanelView::~ExplorerPanelView() = default;

void ExplorerPanelView::resetTabs() {}

void ExplorerPanelView::selectJobTab(const QString &) {}

QPointer<ExplorerPanelView> explorerPanel(int panelIndex)
{
    if (panelIndex < 0 || panelIndex >= 3)
        return {};
    return shownPanels()[panelIndex];
}
