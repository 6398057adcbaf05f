#include "Kelvara/Commands/LoginItem.hpp"

namespace kelvara::app {

LoginItem::LoginItem(platform::LoginItemService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
    , status_(service.status())
{
}

void LoginItem::setEnabled(Request request)
{
    const bool on = request == Request::turnOn;
    const platform::LoginItemResult result = on ? service_.registerItem() : service_.unregisterItem();
    // The message is set once, after the request: a repeat of the same failure is no change, and
    // observers never see the cleared state in between.
    QString message;
    if (!result.ok()) {
        message = on ? QStringLiteral("Couldn't turn on: ") : QStringLiteral("Couldn't turn off: ");
        message += QString::fromStdString(result.error);
    }
    setErrorMessage(message);
    refresh();
}

void LoginItem::refresh()
{
    setStatus(service_.status());
}

void LoginItem::setStatus(Status status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void LoginItem::setErrorMessage(const QString& message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = message;
    emit errorMessageChanged();
}

} // namespace kelvara::app
