#pragma once
// The state of one open snow card: the user's choices and words, what the controller reports back
// (status line, video progress) and the actions behind the panel's buttons. Each property tells its own
// change, and only when its value really changes. Main thread only.

#include "Engine/Texts/SantaQuotes.hpp"
#include "Engine/Texts/SnowCardText.hpp"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

namespace kelvara::app {

// Whether the card is handed out as a still picture or as a six-second video.
enum class SnowCardKind { picture, moving };

namespace SnowCardKinds {
inline constexpr SnowCardKind allCases[] = { SnowCardKind::picture, SnowCardKind::moving };
const char* toString(SnowCardKind kind);
std::optional<SnowCardKind> fromString(std::string_view text);
} // namespace SnowCardKinds

class SnowCardModel final : public QObject {
    Q_OBJECT
public:
    // The sender's name is cleaned to 24 characters (line breaks become spaces). The intro counts as
    // done from the start when motion is reduced.
    SnowCardModel(const QString& fromName, QString wallpaperID, bool footer, bool reduceMotion,
        QDateTime opened = QDateTime::currentDateTimeUtc(), QObject* parent = nullptr);

    // Fixed when the card opens.
    SantaQuotes::Language language() const { return language_; }
    const QString& wallpaperID() const { return wallpaperID_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool footer() const { return footer_; }
    const QDateTime& opened() const { return opened_; }

    SnowCardDesign design() const { return design_; }
    SnowCardSize size() const { return size_; }
    SnowCardKind kind() const { return kind_; }
    bool exporting() const { return exporting_; }
    int lightsFound() const { return lightsFound_; }
    double progress() const { return progress_; }
    const QString& to() const { return to_; }
    const QString& emailTo() const { return emailTo_; }
    const QString& message() const { return message_; }
    const QString& from() const { return from_; }
    bool introDone() const { return introDone_; }
    const std::optional<QString>& status() const { return status_; }
    QWidget* shareAnchor() const { return shareAnchor_.data(); }

    // The words the face shows: the friend's name, the message and the sender, composed.
    SnowCardWords words() const;

    void setDesign(SnowCardDesign design);
    void setSize(SnowCardSize size);
    void setKind(SnowCardKind kind);
    void setExporting(bool exporting);
    void setLightsFound(int count);
    void setProgress(double progress);
    void setTo(const QString& to);
    void setEmailTo(const QString& emailTo);
    void setMessage(const QString& message);
    void setFrom(const QString& from);
    void setIntroDone(bool done);
    void setStatus(const std::optional<QString>& status);
    void setShareAnchor(QWidget* anchor);

    // The buttons' actions; each does nothing until the controller wires it.
    std::function<void()> copy = [] {};
    std::function<void()> save = [] {};
    std::function<void()> share = [] {};
    std::function<void()> email = [] {};
    std::function<void()> cancelVideo = [] {};
    std::function<void()> close = [] {};

signals:
    void designChanged();
    void sizeChanged();
    void kindChanged();
    void exportingChanged();
    void lightsFoundChanged();
    void progressChanged();
    void toChanged();
    void emailToChanged();
    void messageChanged();
    void fromChanged();
    void introDoneChanged();
    void statusChanged();
    void shareAnchorChanged();
    // Any of the inputs of the words changed.
    void wordsChanged();

private:
    const SantaQuotes::Language language_ = SantaQuotes::Language::english;
    const QString wallpaperID_;
    const bool reduceMotion_;
    const bool footer_;
    const QDateTime opened_;
    SnowCardDesign design_ = SnowCardDesign::windowSnow;
    SnowCardSize size_ = SnowCardSize::square;
    SnowCardKind kind_ = SnowCardKind::picture;
    bool exporting_ = false;
    int lightsFound_ = 0;
    double progress_ = 0;
    QString to_;
    QString emailTo_;
    QString message_;
    QString from_;
    bool introDone_;
    std::optional<QString> status_;
    QPointer<QWidget> shareAnchor_;
};

} // namespace kelvara::app
