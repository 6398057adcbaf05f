#pragma once
// The one letter on screen: the letter as written, its date, where the gift lay, the user's motion
// preference and the word list its clock rests on. `skipped` and `finished` only ever turn true, and
// tell their change once. The letter clock's phases are free functions of the letter time t (seconds).

#include "Engine/Core/Vec2.hpp"
#include "Engine/Texts/SantaLetters.hpp"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelvara::app {

// Seconds on a clock that only moves forward; views and controllers take one so tests can step time.
using PanelClock = std::function<double()>;
// The process's monotonic clock in seconds.
double steadySeconds();

// The body cut into words at every U+0020, empties kept: line feeds stay inside the words they join.
QStringList letterWords(const std::vector<std::string>& body);

// The date as day, abbreviated month and year in the locale's own order ("Dec 24, 2026" in en_US).
QString letterDate(const QDate& date, const QLocale& locale = QLocale());
// The same date with the characters a file name cannot hold replaced by "-".
QString fileSafe(QString text);

class LetterModel final : public QObject {
    Q_OBJECT
public:
    LetterModel(SantaLetters::Written letter, QDateTime date, Vec2 fromGift, bool reduceMotion,
        PanelClock clock, QObject* parent = nullptr);

    const SantaLetters::Written& letter() const { return letter_; }
    const QDateTime& date() const { return date_; }
    Vec2 fromGift() const { return fromGift_; } // from the panel's centre to the gift, y down
    bool reduceMotion() const { return reduceMotion_; }
    double start() const { return start_; }
    double now() const { return clock_(); }
    const QStringList& words() const { return words_; }
    int wordCount() const { return static_cast<int>(words_.size()); }
    // The postmark's date, upper case.
    QString postmarkDate(const QLocale& locale = QLocale()) const;

    bool skipped() const { return skipped_; }
    bool finished() const { return finished_; }
    void setSkipped(bool skipped);
    void setFinished(bool finished);

    // What the buttons do; set by the controller right after the model is made.
    std::function<void()> onSave = [] {};
    std::function<void()> onCopy = [] {};
    std::function<void()> onClose = [] {};

signals:
    void skippedChanged();
    void finishedChanged();

private:
    SantaLetters::Written letter_;
    QDateTime date_;
    Vec2 fromGift_;
    bool reduceMotion_ = false;
    PanelClock clock_;
    double start_ = 0;
    bool skipped_ = false;
    bool finished_ = false;
    QStringList words_;
};

// The letter's timeline, in letter seconds.
namespace LetterClock {

inline constexpr double wordsPerSecond = 18;
inline constexpr double writingStarts = 1.95; // the paper is unfolded, the buttons show
inline constexpr double signatureSeconds = 0.8;
inline constexpr double stampSeconds = 0.15;
inline constexpr double postscriptSeconds = 0.4;
inline constexpr double endsAfterPostmark = 0.8; // the model is finished this long after the postmark
inline constexpr double everything = 1000; // a time at which every element is in its final state

// When the sign-off shows and the signature starts: W/18 + 1.95.
double signOffAt(int wordCount);
// When the postmark lands and the postscript starts: W/18 + 2.75.
double postmarkAt(int wordCount);
// Wall seconds from opening until the model is finished (the same letter time with Reduce Motion).
double finishAfter(int wordCount, bool reduceMotion);

// The paper's derived values at t.
struct Paper {
    double revealed = 0; // words shown, fractional: each fades in over 1/18 s
    double signature = 0; // 0…1
    double stamp = 0; // 0…1: the postmark and the "Nice List" stamp landing
    double stampScale = 1.4;
    double postscript = 0; // opacity
};
Paper paper(double t, int wordCount);

// The envelope's derived values at t.
struct Envelope {
    double arrival = 0; // 0…1, eased
    double opening = 0;
    double seal = 0; // the seal breaking
    double departure = 0;
};
Envelope envelope(double t);
// The envelope's start offset from the panel's centre: the gift's, as far as the stage allows.
Vec2 envelopeStart(Vec2 fromGift);

// The rising and unfolding paper on the stage.
struct Sheet {
    double unfold = 0; // 0…1
    double rise = 0; // 0…1
    double heightScale = 1; // of the sheet, about its top edge
    double drop = 0; // points below its resting place
};
Sheet sheet(double t);

// The letter time and the opacity of the letter for the seconds since it opened.
struct Moment {
    double t = 0;
    double fade = 1;
};
Moment moment(double elapsed, bool reduceMotion, bool skipped);

} // namespace LetterClock
} // namespace kelvara::app
