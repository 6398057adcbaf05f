#pragma once
// One open wish slip: the words being written, how often they had to be corrected (each correction
// shakes the slip), and the send, which happens once and hands the cleaned words over after the
// slip has folded into a star (1.25 s, or 0.4 s without motion). Each property tells its change once,
// and only when its value really changes.

#include "Kelvara/Floating/LetterModel.hpp"
#include "Platform/Scheduler.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace kelvara::app {

// Words trimmed of spaces and tabs at both ends (not of other white space).
QString trimSpacesAndTabs(const QString& text);

class WishModel final : public QObject {
    Q_OBJECT
public:
    static constexpr double sendSeconds = 1.25;
    static constexpr double quickSendSeconds = 0.4; // without motion

    WishModel(bool reduceMotion, platform::Scheduler& scheduler, PanelClock clock, QObject* parent = nullptr);

    bool reduceMotion() const { return reduceMotion_; }
    const QString& text() const { return text_; }
    int shakes() const { return shakes_; }
    bool sending() const { return sending_; }
    double opened() const { return opened_; }
    std::optional<double> sentAt() const { return sentAt_; }
    bool settled() const { return settled_; }
    double now() const { return clock_(); }
    // Whether "Send to Santa" (and Return) may send: the words are not blank.
    bool canSend() const { return !sending_ && !trimSpacesAndTabs(text_).isEmpty(); }

    void setText(const QString& text);
    void setShakes(int shakes);
    void setSettled(bool settled);
    // The words as the user left them: a line feed becomes a space, past 80 characters is cut, and
    // either correction adds a shake. Returns whether the words had to change.
    bool write(const QString& typed);
    // Sends the wish once: the words (none when quietly or blank after cleaning) reach `onSent` later.
    void send(bool quietly);

    std::function<void(std::optional<std::string>)> onSent = [](std::optional<std::string>) {};

signals:
    void textChanged();
    void shakesChanged();
    void sendingChanged();
    void sentAtChanged();
    void settledChanged();

private:
    bool reduceMotion_ = false;
    platform::Scheduler& scheduler_;
    PanelClock clock_;
    QString text_;
    int shakes_ = 0;
    bool sending_ = false;
    double opened_ = 0;
    std::optional<double> sentAt_;
    bool settled_ = false;
};

} // namespace kelvara::app
