#include "Kelvara/Shell/AppTray.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/MenuLook.hpp"
#include "Kelvara/Panel/PanelPlacement.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppDelegate.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "Platform/MotionPreference.hpp"
#include "Platform/ScreenSource.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShell, "kelvara.shell")

// Menu texts name this desktop's keys; the text after the tab is shown as the item's shortcut.
QString withKeys(const QString& text, const QString& keys)
{
    return keys.isEmpty() ? text : text + QLatin1Char('\t') + keys;
}

// Beside the icon, asked afresh each time: the icon and the screens may move while the panel is open.
PanelView::Placer placerBeside(const QSystemTrayIcon& icon)
{
    return { [&icon](
                 const QSize& size) { return panelPosition(size, icon.geometry(), currentPanelScreens()); },
        [&icon] { return panelMaxHeight(icon.geometry(), currentPanelScreens()); } };
}

} // namespace

AppTray::AppTray(AppDelegate& delegate, const QImage& picture, QObject* parent)
    : QObject(parent)
    , delegate_(delegate)
    , picture_(picture)
    , icons_(makeTrayIcons(picture, trayMarkColour(QGuiApplication::palette())))
    , menu_(std::make_unique<QMenu>())
    , icon_(std::make_unique<QSystemTrayIcon>())
    , panel_(std::make_unique<PanelView>(PanelInputs { delegate.settings(), delegate.playState(),
          delegate.settingsNavigation(), delegate.makeActions(),
          [&delegate] {
              if (delegate.openSettings)
                  delegate.openSettings();
          },
          [&delegate] { return delegate.shortcuts().displayText(AppShortcuts::toggleKelvara); },
          [] { QCoreApplication::quit(); },
          [&delegate] { return SantaDiary::giftRotation(delegate.defaults()); }, {},
          [&delegate]() -> std::optional<std::uint32_t> {
              const QPoint pointer = QCursor::pos();
              for (const platform::ScreenInfo& screen : delegate.screenSource().screens())
                  if (screen.frame.contains(pointer.x(), pointer.y()))
                      return screen.displayNumber;
              return std::nullopt;
          },
          [&delegate] { return delegate.motion().reduceMotion(); }, &delegate.debug(),
          delegate.modifierKeys() }))
{
    giveMenuLook(*menu_);
    open_ = menu_->addAction(QStringLiteral("Open Kelvara"));
    connect(open_, &QAction::triggered, this, &AppTray::togglePanel);
    menu_->addSeparator();
    on_ = menu_->addAction(QStringLiteral("On"));
    on_->setCheckable(true);
    connect(on_, &QAction::triggered, this, [this](bool checked) { delegate_.settings().setIsOn(checked); });

    settings_ = menu_->addAction(withKeys(QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")));
    connect(settings_, &QAction::triggered, this, [this] {
        if (delegate_.openSettings)
            delegate_.openSettings();
    });
    menu_->addSeparator();
    quit_ = menu_->addAction(withKeys(QStringLiteral("Quit Kelvara"), QStringLiteral("Ctrl+Q")));
    connect(quit_, &QAction::triggered, this, [] { QCoreApplication::quit(); });

    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
        // Qt takes a press on the icon soon after the last one, at the same spot, for the second of a
        // double click, whatever came between (the panel opened and closed with Escape): it is this
        // click's first, and opens a closed panel.
        else if (reason == QSystemTrayIcon::DoubleClick && !panel_->isVisible())
            togglePanel();
    });
    connect(menu_.get(), &QMenu::aboutToShow, this, &AppTray::refresh);
    connect(&delegate_.settings(), &Settings::isOnChanged, this, &AppTray::refresh);
    connect(&delegate_.shortcuts(), &AppShortcuts::failuresChanged, this, &AppTray::refresh);
    // A theme switched from light to dark repaints the face in the other colour.
    QCoreApplication::instance()->installEventFilter(this);
    menu_->installEventFilter(this);
    refresh();
}

bool AppTray::eventFilter(QObject* watched, QEvent* event)
{
    // Alt held to open the panel with its debug section must not close the menu, as a menu does when Alt
    // goes down over it.
    if (watched == menu_.get() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
        return true;
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        icons_ = makeTrayIcons(picture_, trayMarkColour(QGuiApplication::palette()));
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

AppTray::~AppTray()
{
    icon_->hide();
}

bool AppTray::show()
{
    icon_->show();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    qCWarning(logShell) << "this desktop shows no tray icons: switch Kelvara on or off with"
                        << delegate_.shortcuts().displayText(AppShortcuts::toggleKelvara)
                        << "and quit it by ending the program";
    return false;
}

QPoint AppTray::panelPlace() const
{
    return placerBeside(*icon_).place(panel_->size());
}

StatusItemPlace trayIconPlace(bool trayShown, const QRect& geometry, const QRect& screen)
{
    if (!trayShown || geometry.isEmpty())
        return {};
    return { StatusItemPlace::Kind::visible,
        Rect { static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
            static_cast<double>(geometry.width()), static_cast<double>(geometry.height()) },
        geometry.center().y() > screen.center().y() };
}

StatusItemPlace AppTray::iconPlace() const
{
    const QRect geometry = icon_->geometry();
    const QScreen* on = QGuiApplication::screenAt(geometry.center());
    if (on == nullptr)
        on = QGuiApplication::primaryScreen();
    return trayIconPlace(QSystemTrayIcon::isSystemTrayAvailable() && icon_->isVisible(), geometry,
        on != nullptr ? on->geometry() : QRect());
}

void AppTray::togglePanel()
{
    if (panel_->isVisible()) {
        panel_->closePanel();
        return;
    }
    panel_->openAt(placerBeside(*icon_));
    // The user found the panel: the tip that points at the icon has done its work.
    delegate_.tips().panelOpened();
}

void AppTray::refresh()
{
    const bool awake = delegate_.settings().isOn();
    icon_->setIcon(awake ? icons_.awake : icons_.asleep);
    icon_->setToolTip(awake ? QStringLiteral("Kelvara: On") : QStringLiteral("Kelvara: Off"));
    on_->setChecked(awake);
    on_->setText(
        withKeys(QStringLiteral("On"), delegate_.shortcuts().displayText(AppShortcuts::toggleKelvara)));
    // Nothing to open until the settings window has its host.
    settings_->setEnabled(static_cast<bool>(delegate_.openSettings));
}

QImage AppTray::loadPicture()
{
    return KelvaraIcon::picture();
}

} // namespace kelvara::app
