#pragma once
// The settings window's host: makes the one window on first use over the delegate's models and a
// command set of its own, and opens it (creating, bringing to the workspace the user is on, raising,
// focusing) for "Settings…" in the tray and for a second launch.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace kelvara::app {

class AppDelegate;
class SettingsWindow;

class SettingsHost final : public QObject {
    Q_OBJECT
public:
    // Puts a window on the current workspace; `mapped` tells whether it is on screen already.
    using JoinWorkspace = std::function<void(QWidget& window, bool mapped)>;

    // Becomes the delegate's way to open settings.
    SettingsHost(AppDelegate& delegate, JoinWorkspace joinWorkspace = {}, QObject* parent = nullptr);
    ~SettingsHost() override;

    void open();
    // None until first opened.
    SettingsWindow* window() const { return window_.get(); }

private:
    AppDelegate& delegate_;
    JoinWorkspace joinWorkspace_;
    std::unique_ptr<SettingsWindow> window_;
};

} // namespace kelvara::app
