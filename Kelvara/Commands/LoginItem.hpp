#pragma once
// The open-at-login choice: the session's current status and the last failure, for the settings
// page's switch and the onboarding.

#include "Platform/LoginItemService.hpp"

#include <QObject>
#include <QString>

namespace kelvara::app {

class LoginItem : public QObject {
    Q_OBJECT
public:
    using Status = platform::LoginItemStatus;

    explicit LoginItem(platform::LoginItemService& service, QObject* parent = nullptr);

    Status status() const { return status_; }
    // Empty when the last request succeeded.
    const QString& errorMessage() const { return errorMessage_; }
    // Treated as on by the onboarding: enabled, or waiting for the user's approval.
    bool isOnOrPending() const { return status_ == Status::enabled || status_ == Status::requiresApproval; }

    enum class Request { turnOn, turnOff };
    // Never fails to the caller: a failure leaves its message, and the status is read again either way.
    void setEnabled(Request request);
    void setEnabled(bool on) { setEnabled(on ? Request::turnOn : Request::turnOff); }
    // Re-reads the service, for a page that is shown again.
    void refresh();

signals:
    void statusChanged();
    void errorMessageChanged();

private:
    void setStatus(Status status);
    void setErrorMessage(const QString& message);

    platform::LoginItemService& service_;
    Status status_;
    QString errorMessage_;
};

} // namespace kelvara::app
