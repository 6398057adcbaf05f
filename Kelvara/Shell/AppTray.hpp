#pragma once
// The tray icon: awake or asleep as the weather is on or off. A left click opens the tray panel next to
// the icon; the right-click menu keeps "Open Kelvara", the on/off switch, "Settings…" and "Quit Kelvara".

#include "Kelvara/Shell/TrayIcon.hpp"
#include "Kelvara/Tips/TipBubbleHost.hpp"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QPoint;
class QRect;

namespace kelvara::app {

class AppDelegate;
class PanelView;

// Where a tip points for the tray icon: its rectangle when the tray is shown and reports one (trays
// without the status-notifier geometry report an empty one), else tucked away; at the bottom when it
// lies in the lower half of `screen`, the screen it is on.
StatusItemPlace trayIconPlace(bool trayShown, const QRect& geometry, const QRect& screen);

class AppTray final : public QObject {
    Q_OBJECT
public:
    // `picture`: the "KelvaraIcon" picture, or null for the drawn face.
    AppTray(AppDelegate& delegate, const QImage& picture, QObject* parent = nullptr);
    ~AppTray() override;

    // Shows the icon; false when the desktop has no tray (it is kept and shown if one appears).
    bool show();

    QSystemTrayIcon& icon() { return *icon_; }
    QMenu& menu() { return *menu_; }
    QAction& onAction() { return *on_; }
    QAction& settingsAction() { return *settings_; }
    QAction& quitAction() { return *quit_; }
    QAction& openAction() { return *open_; }
    PanelView& panel() { return *panel_; }

    // Opens the panel beside the icon (or at the top-right of the primary screen when the tray
    // reports no place); a click while it is open closes it.
    void togglePanel();
    // Where the panel goes now for its present size.
    QPoint panelPlace() const;
    // Where the icon is now, for the tips.
    StatusItemPlace iconPlace() const;

    // The picture in the resource folder ($KELVARA_RESOURCES, else <prefix>/share/kelvara); null when
    // it is missing or unreadable.
    static QImage loadPicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    AppDelegate& delegate_;
    QImage picture_;
    TrayIcons icons_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<PanelView> panel_;
    QAction* open_ = nullptr;
    QAction* on_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* quit_ = nullptr;
};

} // namespace kelvara::app
