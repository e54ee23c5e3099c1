#include "view/jobs/jobs_tab_bar_view.h"

#include <QLabel>
#include <QVBoxLayout>

JobsTabBarView::JobsTabBarView(OpenRemotes onOpenRemotes, QWidget *parent)
    : QWidget(parent)
    , m_onOpenRemotes(std::move(onOpenRemotes))
{
    setObjectName(QStringLiteral("JobsTabBarView"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Transfers"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void JobsTabBarView::openJobRemotes(const QString &sourceRemote, const QString &destinationRemote)
{
    if (m_onOpenRemotes)
        m_onOpenRemotes(sourceRemote, destinationRemote);
}
