#pragma once
// Opens and closes the snow-card panel: a movable floating window hosting the card editor over one
// SnowCardModel. Unlike the other panels a click elsewhere leaves the card open; Escape on it closes it
// (not while an input method composes there, nor while its save dialog is open). It keeps the status line
// and the card's private temporary folder, which is swept at every open and close: only files handed to
// another program stay there. The actions behind the buttons, and the video a moving card is handed out
// as, are in SnowCardControllerActions.cpp and SnowCardVideoHandOff.cpp.

#include "Engine/Core/Rect.hpp"
#include "Kelvara/Cards/CardFiles.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/MovingCardScene.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"
#include "Kelvara/Cards/SnowCardVideoJob.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/MailComposer.hpp"
#include "Platform/X11/X11OverlayWindows.hpp"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kelvara::platform {
class FileManager;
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
    // The window list leaves this margin of the panel (points, every side) out of the snow's cover.
    static constexpr double snowInset = 14;
    // What the panel shows over the card's model; the editor unless a test puts something lighter.
    using EditorFactory = std::function<QWidget*(SnowCardModel& model, CardPictures& pictures)>;

    // `motion` may be null (motion is then not reduced); `clearTempFolder` sweeps the card's folder of
    // everything not handed on.
    SnowCardController(
        platform::MotionPreference* motion, std::function<void()> clearTempFolder, QObject* parent = nullptr);
    ~SnowCardController() override;

    // Asks where to save: the proposed path and a function taking the chosen path (none: cancelled).
    using SaveChooser
        = std::function<void(const QString& proposed, std::function<void(std::optional<QString>)> done)>;

    using VideoStarter = std::function<std::shared_ptr<SnowCardCancel>(SnowCardVideoWriter::Job job,
        QObject* receiver, SnowCardVideoHooks hooks, std::shared_ptr<SnowCardCancel> cancel)>;
    // What the actions reach outside the panel. Without a mail composer only the mail link is tried;
    // without a file manager folders open through Qt; without a folder no file can be handed out.
    struct Outlets {
        platform::MailComposer* mail = nullptr;
        platform::FileManager* files = nullptr;
        std::function<std::optional<QString>()> folder; // the private card folder
        std::function<void(const QString& path)> handOn; // a file of it was given to another program
        std::function<QString()> videos; // the user's videos folder
        VideoStarter startVideo = startSnowCardVideo;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // The desktop's active window, and a request to activate one (X11 _NET_ACTIVE_WINDOW).
        std::function<std::optional<std::uintptr_t>()> activeWindow = platform::activeWindow;
        std::function<void(std::uintptr_t)> activate = platform::requestActiveWindow;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }

    void setEditorFactory(EditorFactory factory) { editorFactory_ = std::move(factory); }
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The open card, as a picture or, when moving, its video: on the clipboard.
    void copyCard();
    // The open card where the user chooses; the user's file is replaced only when whole.
    void saveCard();
    // The open card's file shown in the file manager ("Show in folder").
    void shareCard();
    // The open card attached to a new message in the user's mail program, else copied beside a mail link.
    void emailCard();
    // Stops the video being made; its late outcome is ignored.
    void cancelVideo();
    // Gets the card's video, reusing the last one while nothing it shows changed, and hands its path on,
    // at once or when the job is done.
    using HandOff = std::function<void(const QString& path)>;
    void makeVideo(HandOff handOff);
    // The last finished video's path, while its card is open.
    std::optional<QString> lastVideo() const;
    // The card's picture at full size; null when no card is open.
    QImage cardPicture();

    // A new card from the user's name, the snow's wallpaper and the footer setting, on the screen's visible
    // frame (none: the primary screen's). Any open card closes first; `onClose` runs once when this one
    // closes.
    void show(const QString& fromName, const QString& wallpaperID, bool footer,
        const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose);
    // Ends the open card; safe at any time.
    void close();
    // Closes the card without its close hook (it never showed).
    void discard()
    {
        onClose_ = nullptr;
        close();
    }
    // The status line shows the text for that long; a newer text replaces it at once.
    void showStatus(const QString& text, double seconds);

    bool isOpen() const { return panel_ != nullptr; }
    WishPanelWindow* panel() const { return panel_.data(); }
    SnowCardModel* model() const { return model_.data(); }
    const CardPictures& pictures() const { return pictures_; }
    bool saving() const { return saving_; }
    // A save dialog of the card is open: Escape and clicks leave the card alone, the panel may go below.
    void setSaving(bool saving);
    // A file of the folder was handed to another program: it outlives this card.
    void handOn(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPanel(QObject* object) const;
    void finishVideo(const SnowCardVideoWriter::Result& result, const QString& key, const QString& path,
        const std::shared_ptr<SnowCardCancel>& cancel);
    void forgetVideo();
    // makeVideo, handing the video to one of this controller's hand-offs while it lives.
    void makeVideoFor(void (SnowCardController::*handOff)(const QString& path));
    void copyVideo(const QString& path);
    void saveVideo(const QString& path);
    void showFile(const QString& path);
    void openFolderOf(const QString& path);
    void runSaveChooser(const QString& fileName, std::function<CardWrite(const QString& target)> writer);
    // Brings the card forward before a save dialog, remembering the window that had the focus when it
    // was another program's; returnFocus gives that window the focus back (once) while ours or none has
    // it.
    void activateApp();
    void returnFocus();
    // The card took the focus: soon after a hand-back and with no click of the user's between, that was
    // the window manager (mutter may give the card the focus a second after its dialog went).
    void cardActivated();
    static constexpr int handBackGraceMs = 3000;
    // A fresh folder of its own inside the card folder; none (after a beep) when there is no such folder.
    std::optional<QString> freshFolder();
    std::optional<QString> writeCardPNG(const QByteArray& png);
    void deliverMail(platform::MailDraft draft, bool moving, const QByteArray& png);
    // The route, then the next one, then the mail link.
    void tryMailRoute(std::optional<platform::MailRoute> route, const platform::MailDraft& draft, bool moving,
        const QByteArray& png);
    void mailFallback(const platform::MailDraft& draft, bool moving, const QByteArray& png);
    void deliverVideoByLink(const platform::MailDraft& draft);
    // The video's file (and the still card) on the clipboard.
    void putVideoOnClipboard(const QString& path);
    void setKeptAbove(bool above);

    platform::MotionPreference* motion_;
    std::function<void()> clearTempFolder_;
    EditorFactory editorFactory_;
    SaveChooser chooser_;
    std::optional<std::uintptr_t> previousWindow_;
    // The window the focus was last handed back to, and until when: a window manager that gives the card
    // the focus as the Save dialog goes (mutter, now and then after our request) is asked once more.
    std::optional<std::uintptr_t> handedBackTo_;
    std::optional<std::uintptr_t> dialogWindow_; // the save dialog's window, once it was active
    QDateTime handBackUntil_;
    std::function<void()> beep_;
    Outlets outlets_;
    CardPictures pictures_; // kept while a card is open
    CardLights lights_ { pictures_ };
    QPointer<WishPanelWindow> panel_;
    QPointer<SnowCardModel> model_;
    std::function<void()> onClose_;
    QTimer statusTimer_;
    bool saving_ = false;
    bool composing_ = false;
    std::optional<QDateTime> lastEmail_; // an accepted Email press, against double presses
    std::shared_ptr<SnowCardCancel> exportCancel_; // the running video job's flag; also names the job
    HandOff afterVideo_;
    struct MadeVideo {
        QString key;
        QString path;
    };
    std::optional<MadeVideo> lastVideo_;
};

} // namespace kelvara::app
