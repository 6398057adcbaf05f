#pragma once
// The tray panel: a frameless popup column, 320 px wide with 12 px padding, showing the main page or
// one of the fox, Santa and snowmen pages. It keeps only whether it is open and its page; what a page
// shows follows the settings and the play state (updated in place, or rebuilt when the main page's
// blocks change), and every command goes through the command set. It never grows taller than its
// screen allows: between the header and the footer the page scrolls. Escape on the main page closes it
// (on a sub-page Escape goes back); losing focus closes it too, and every closing returns it to the
// main page for the next opening.

#include "Engine/Christmas/Santa.hpp"
#include "Kelvara/Commands/AppActions.hpp"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kelvara::platform {
class ModifierKeys;
}

namespace kelvara::app {

class DebugOptions;
class OptionKeyWatcher;
class PlayState;
class Settings;
class SettingsNavigation;

enum class PanelPage { fox, santa, snowmen };

// What the panel reads, writes and sends; all outlive the panel.
struct PanelInputs {
    Settings& settings;
    PlayState& playState;
    SettingsNavigation& navigation;
    AppActions actions;
    std::function<void()> openSettings; // opens and fronts the settings window
    std::function<QString()> hotkeyText; // the on/off shortcut's text, empty when none is set
    std::function<void()> quit;
    std::function<GiftKind()> giftRotation; // Santa's next gift; none: a letter
    std::function<double()> now; // seconds since 1970 for the season test; none: the clock
    // The display number of the screen under the pointer; none off every screen.
    std::function<std::optional<std::uint32_t>()> pointerDisplay;
    std::function<bool()> reduceMotion; // none: full motion
    // The debug section shows when both are given and Alt or Shift is held as the panel opens.
    DebugOptions* debugOptions;
    platform::ModifierKeys* modifierKeys;
};

// Santa may come now: any time of year, or in the season of today.
bool santaMayCome(const PanelInputs& inputs);
GiftKind nextGift(const PanelInputs& inputs);

class PanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 320;
    static constexpr int padding = 12;

    explicit PanelView(PanelInputs inputs, QWidget* parent = nullptr);
    ~PanelView() override;

    std::optional<PanelPage> page() const { return page_; }
    void setPage(std::optional<PanelPage> page);
    bool isOpen() const { return open_; }
    // Alt or Shift was held as the panel last opened (and the debug options are there to show).
    bool debugShown() const { return debugShown_; }
    // The page on show (rebuilt after every change it follows).
    QWidget* content() const { return content_; }
    PanelInputs& inputs() { return inputs_; }
    // Keeps a part of the page on show up to date in place; dropped with the page.
    void onRefresh(std::function<void()> refresher);

    // Where the panel goes for its size (global), and the height it may take at most there.
    struct Placer {
        std::function<QPoint(const QSize&)> place;
        std::function<int()> maxHeight; // none: the available height of the screen it opens on
    };
    // Shows the panel where the placer puts it for its real size, and takes the keyboard. Open, it is
    // placed again whenever its size changes.
    void openAt(Placer placer);
    // Shows the panel with its top-left at `place`.
    void openAt(const QPoint& place);
    // The most the panel may be tall now: taller pages scroll between their header and footer.
    int maxHeight() const;
    // Closes from inside: the Settings button, some More items, Escape.
    void closePanel();

signals:
    void openChanged(bool open);
    void pageChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* buildSubPage(PanelPage page);
    // Caps the page's scrolling middle so that the whole panel fits maxHeight(); idempotent.
    void fit();
    // Moves the open panel where its placer puts it for its present size.
    void place();
    // A setting or play flag changed: the main page is rebuilt when the change reshapes it, else every
    // page updates what shows it in place.
    void changed(bool reshapesMainPage);
    // Scrolls the page's middle for a key that no control took; false for any other key.
    bool scrollByKey(int key);

    PanelInputs inputs_;
    std::optional<PanelPage> page_;
    bool open_ = false;
    bool debugShown_ = false;
    std::unique_ptr<OptionKeyWatcher> optionKey_; // made at the first opening
    bool rebuildPending_ = false;
    std::vector<std::function<void()>> refreshers_; // of the page on show
    Placer placer_;
    bool fitting_ = false;
    // Opened again before the window system told the application that the last closing lost the focus.
    bool lastFocusOutPending_ = false;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
};

QString panelPageTitle(PanelPage page);

} // namespace kelvara::app
