#pragma once

#include <QWidget>

class QLabel;

// One entry of the sync-job editor's step column: "Step" and the number, and below it the
// step's title, in bold and larger while it is the current step.
class StepIndicator : public QWidget
{
    Q_OBJECT
public:
    StepIndicator(int step, const QString &title, bool isCurrent, QWidget *parent = nullptr);

    int step() const { return m_step; }
    bool isCurrent() const { return m_isCurrent; }
    QString title() const;
    QString stepText() const;

    void setTitle(const QString &title);
    void setCurrent(bool isCurrent);

private:
    void retranslate();

    int m_step;
    bool m_isCurrent;
    QLabel *m_stepLabel;
    QLabel *m_titleLabel;
};
