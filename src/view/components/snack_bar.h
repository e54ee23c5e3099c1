#pragma once

#include <QFrame>
#include <QString>

#include <chrono>

class QWidget;

// A transient notification with a title and a message at the bottom of a window; it goes by
// itself. Needs no window from its caller: without a context it shows on the scaffold window.
class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration { 4000 };

    QString title() const { return m_title; }
    QString message() const { return m_message; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend SnackBar *showSnackBar(const QString &, const QString &, QWidget *);
    SnackBar(QWidget *window, const QString &title, const QString &message);
    void place();

    QString m_title;
    QString m_message;
};

// Shows a bar on the window of `context` (the scaffold window without one), replacing the bar
// still showing there. Null when there is no window to show it on.
SnackBar *showSnackBar(const QString &title, const QString &message, QWidget *context = nullptr);
