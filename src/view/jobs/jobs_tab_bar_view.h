#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The transfer monitor below the explorer panes: tabs for running and completed transfers and
// the job-state log. A double click on a job row (not a per-file row) hands the job's source
// and destination remote to `onOpenRemotes`, the empty text standing for the local file system.
// A stand-in until the transfer monitor arrives.
class JobsTabBarView : public QWidget
{
    Q_OBJECT
public:
    using OpenRemotes = std::function<void(const QString &sourceRemote, const QString &destinationRemote)>;

    explicit JobsTabBarView(OpenRemotes onOpenRemotes, QWidget *parent = nullptr);

    // What a double click on a job row of these remotes does.
    void openJobRemotes(const QString &sourceRemote, const QString &destinationRemote);

private:
    OpenRemotes m_onOpenRemotes;
};
