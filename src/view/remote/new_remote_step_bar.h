#pragma once

#include <QWidget>

#include <array>

// The wizard's step bar: the four page titles, each behind its step marker, spread over the
// width. A click on a title goes to its page at once; the bar checks nothing itself.
class NewRemoteStepBar : public QWidget
{
    Q_OBJECT
public:
    enum class StepState { current, complete, neither };
    static constexpr int kHeight = 35;

    explicit NewRemoteStepBar(QWidget *parent = nullptr);

    // Titles by page (1 to 4).
    void setTitles(const std::array<QString, 4> &titles);
    void setStates(const std::array<StepState, 4> &states);
    StepState state(int page) const;
    // The clickable title of a page (1 to 4).
    QWidget *title(int page) const;

Q_SIGNALS:
    void pageClicked(int page);

private:
    std::array<class StepTitle *, 4> m_titles {};
};
