#pragma once
// Opens and closes the snow-card panel: a movable floating window hosting the card editor over one
// SnowCardModel. Unlike the other panels a click elsewhere leaves the card open; Escape on it closes it
// (not while an input method composes there, nor while its save dialog is open). It keeps the status line
// and the card's private temporary folder, which is emptied at every open and at close unless a file of
// it was handed to another program.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace kelvara::platform {
class MotionPreference;
} // namespace kelvara::platform

namespace kelvara::app {

// The panel's place on a screen's visible frame (y down): centred when the frame is tall enough, else
// its bottom on the frame's bottom and its top above the frame. Never moved sideways.
QRect snowCardPanelPlace(const std::optional<kelvara::Rect>& visibleFrame);

class SnowCardController final : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 548;
    static constexpr int panelHeight = 748;
    // What the panel shows over the card's model; the editor unless a test puts something lighter.
    using EditorFactory = std::function<QWidget*(SnowCardModel& model, CardPictures& pictures)>;

    // `motion` may be null (motion is then not reduced); `clearTempFolder` empties the card's folder.
    SnowCardController(
        platform::MotionPreference* motion, std::function<void()> clearTempFolder, QObject* parent = nullptr);
    ~SnowCardController() override;

    // Asks where to save: the proposed path and a function taking the chosen path (none: cancelled).
    using SaveChooser
        = std::function<void(const QString& proposed, std::function<void(std::optional<QString>)> done)>;

    void setEditorFactory(EditorFactory factory) { editorFactory_ = std::move(factory); }
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The open card as a picture: PNG on the clipboard.
    void copyCard();
    // The open card as a picture, where the user chooses; the user's file is replaced only when whole.
    void saveCard();
    // The card's picture at full size; null when no card is open.
    QImage cardPicture();

    // A new card from the user's name, the snow's wallpaper and the footer setting, on the screen's visible
    // frame (none: the primary screen's). Any open card closes first; `onClose` runs once when this one
    // closes.
    void show(const QString& fromName, const QString& wallpaperID, bool footer,
        const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose);
    // Ends the open card; safe at any time.
    void close();
    // The status line shows the text for that long; a newer text replaces it at once.
    void showStatus(const QString& text, double seconds);

    bool isOpen() const { return panel_ != nullptr; }
    WishPanelWindow* panel() const { return panel_.data(); }
    SnowCardModel* model() const { return model_.data(); }
    const CardPictures& pictures() const { return pictures_; }
    bool saving() const { return saving_; }
    // A save dialog of the card is open: Escape and clicks leave the card alone, the panel may go below.
    void setSaving(bool saving);
    // A file of the folder was handed to another program: the folder outlives this card.
    void keepFiles() { keepFiles_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPanel(QObject* object) const;

    platform::MotionPreference* motion_;
    std::function<void()> clearTempFolder_;
    EditorFactory editorFactory_;
    SaveChooser chooser_;
    std::function<void()> beep_;
    CardPictures pictures_; // kept while a card is open
    QPointer<WishPanelWindow> panel_;
    QPointer<SnowCardModel> model_;
    std::function<void()> onClose_;
    QTimer statusTimer_;
    bool saving_ = false;
    bool keepFiles_ = false;
    bool composing_ = false;
};

} // namespace kelvara::app
