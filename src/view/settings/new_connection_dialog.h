#pragma once

#include "model/connection_info.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DialogOverlay;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The editor of one external connection. It saves only what has just passed a connection
// test: every change of a field or of the account switch makes the entries untested again.
// A stored password never reaches the screen: editing an existing connection shows an empty
// password field, and while it stays untouched the stored password is what is tested and kept.
class NewConnectionDialog : public QWidget
{
    Q_OBJECT
public:
    // `save` receives the new connection (the store's add operation); `edited` is the stored
    // connection being edited, absent for a new one.
    NewConnectionDialog(
        std::function<void(ConnectionInfo)> save, std::optional<ConnectionInfo> edited, QWidget *parent = nullptr);

    // Opens the editor over the window of `context`; a click beside it does not close it. The
    // overlay finishes with true after a successful Save, with no value from the close icon.
    static DialogOverlay *open(QWidget *context, std::optional<ConnectionInfo> edited);

    bool isEditing() const { return m_edited.has_value(); }
    bool isTested() const { return m_tested; }
    const ConnectionInfo &connectionInfo() const { return *m_connectionInfo; }

    QLineEdit *displayNameField() const { return m_displayName; }
    QLineEdit *remoteAddressField() const { return m_remoteAddress; }
    QLineEdit *userNameField() const { return m_userName; }
    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *useAccountBox() const { return m_useAccount; }
    QPushButton *testButton() const { return m_testButton; }
    QPushButton *saveButton() const { return m_saveButton; }

    // The connection test and Save as the buttons run them.
    QCoro::Task<> testConnection();
    QCoro::Task<> save();

Q_SIGNALS:
    // Save stored the connection; the overlay closes with true.
    void saved();

private:
    QLineEdit *addField(const QString &label, const char *name, const QString &text, QString ConnectionInfo::*model);
    void changed();
    void refreshRequiredNotes();
    bool passwordIsPresent() const;
    bool isDuplicateDisplayName(const QString &displayName) const;

    std::function<void(ConnectionInfo)> m_save;
    std::optional<ConnectionInfo> m_edited;
    std::shared_ptr<ConnectionInfo> m_connectionInfo;
    bool m_tested = false;
    // Counts the changes, so that a test answered after a change does not mark it tested.
    quint64 m_generation = 0;
    bool m_passwordTouched = false;

    QLineEdit *m_displayName = nullptr;
    QLineEdit *m_remoteAddress = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_useAccount = nullptr;
    QWidget *m_accountFields = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QList<std::pair<QLineEdit *, QLabel *>> m_requiredNotes;
};
