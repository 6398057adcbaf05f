#pragma once
// Puts Santa's letter on the desktop: a 520 × 700 panel centred on the gift's screen, in which the
// envelope flies in from the gift and the letter writes itself. It closes on "Close", on a press outside
// it (not while its save dialog is open) and when a new letter replaces it; each close runs the caller's
// hook once. "Save as image" writes the 1200 × 1600 letter picture, "Copy" puts it on the clipboard.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Floating/LetterModel.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/Scheduler.hpp"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kelvara::platform {
class ClickMonitor;
class MotionPreference;
} // namespace kelvara::platform

namespace kelvara::app {

class OutsideClicks;

// The picture as PNG bytes; empty when it cannot be encoded.
QByteArray letterPNGData(const QImage& picture);
// Writes the bytes in one go: the file is whole or left as it was, never half written.
bool writeLetterFile(const QString& path, const QByteArray& bytes);
// "Letter from Santa - Dec 24, 2026.png" in the Desktop folder (the home folder when there is none).
QString proposedLetterPath(const QDate& date, const QLocale& locale = QLocale());

class SantaLetterController final : public QObject {
    Q_OBJECT
public:
    // Asks where to save: called with the proposed path and a function that takes the chosen path, or
    // none when the user cancelled. The default opens a file dialog that does not block.
    using SaveChooser
        = std::function<void(const QString& proposed, std::function<void(std::optional<QString>)> done)>;
    static constexpr double panelWidth = 520;
    static constexpr double panelHeight = 700;
    static constexpr double fadeSeconds = 0.4;

    SantaLetterController(platform::Scheduler& scheduler, platform::ClickMonitor* clicks,
        platform::MotionPreference* motion, QObject* parent = nullptr);
    ~SantaLetterController() override;

    void setClock(PanelClock clock) { clock_ = std::move(clock); }
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The letter centred on the screen's visible frame (global, y down; none: on the gift), the envelope
    // flying in from the gift's point. Any letter on screen closes first.
    void show(const SantaLetters::Written& letter, Vec2 point,
        const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose);
    // Ends the letter on screen, if any; safe at any time.
    void close();
    // Closes the letter without its close hook (it never showed).
    void discard()
    {
        onClose_ = nullptr;
        close();
    }

    void save(LetterModel& model);
    void copy(LetterModel& model);

    WishPanelWindow* panel() const { return panel_.data(); }
    bool saving() const { return saving_; }

private:
    bool reduceMotion() const;

    platform::Scheduler& scheduler_;
    platform::ClickMonitor* clicks_;
    platform::MotionPreference* motion_;
    PanelClock clock_ = steadySeconds;
    SaveChooser chooser_;
    std::function<void()> beep_;
    QPointer<WishPanelWindow> panel_;
    std::unique_ptr<OutsideClicks> monitors_;
    std::function<void()> onClose_;
    bool saving_ = false;
};

} // namespace kelvara::app
