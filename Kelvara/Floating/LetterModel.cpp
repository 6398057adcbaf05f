/*
 * Holds one letter's state and computes what its animation shows at a given moment. The
 * constructor fixes the start time and the word list; moment() turns the seconds since that start
 * into letter time t, the input of paper(), envelope() and sheet(). These functions keep no state,
 * so t may be asked for in any order. The word count shifts the sign-off and what follows it.
 */
#include "Kelvara/Floating/LetterModel.hpp"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace kelvara::app {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QStringList letterWords(const std::vector<std::string>& body)
{
    // The lines "a b" and "c d" give three words, the middle one being b and c around a line feed.
    // An empty body still gives one empty word, so the count is at least 1.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(body.size()));
    for (const std::string& line : body)
        lines.append(QString::fromStdString(line));
    // Only the plain space splits: a line feed binds the last word of a line to the first of the next.
    return lines.join(QLatin1Char('\n')).split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

QString letterDate(const QDate& date, const QLocale& locale)
{
    // Qt has no field skeletons: the locale's long date less its weekday, with the short month name,
    // keeps the locale's order and separators ("MMMM d, yyyy" → "MMM d, yyyy").
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Takes the separators after the weekday too, up to the next field: "dddd, d. MMMM yyyy"
    // becomes "d. MMMM yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*"));
    static const QRegularExpression month(QStringLiteral("M{3,}"));
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    format.remove(weekday);
    format.replace(month, QStringLiteral("MMM"));
    format.replace(day, QStringLiteral("d"));
    format = format.trimmed();
    if (!format.contains(QLatin1Char('d')) || !format.contains(QLatin1Char('M')))
        format = QStringLiteral("d MMM yyyy");
    return locale.toString(date, format);
}

QString fileSafe(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('-');
    }
    return text;
}

// Members initialise in the order they are declared: start_ calls clock_ and words_ reads letter_,
// so those two must stay declared first. A null clock falls back to steadySeconds.
LetterModel::LetterModel(SantaLetters::Written letter, QDateTime date, Vec2 fromGift, bool reduceMotion,
    PanelClock clock, QObject* parent)
    : QObject(parent)
    , letter_(std::move(letter))
    , date_(std::move(date))
    , fromGift_(fromGift)
    , reduceMotion_(reduceMotion)
    , clock_(clock ? std::move(clock) : PanelClock(steadySeconds))
    , start_(clock_())
    , words_(letterWords(letter_.body))
{
}

QString LetterModel::postmarkDate(const QLocale& locale) const
{
    return locale.toUpper(letterDate(date_.date(), locale));
}

void LetterModel::setSkipped(bool skipped)
{
    // The change from false to true is the one that gets through, and the flag is set before the
    // signal so that slots read the new value.
    if (skipped_ == skipped || !skipped)
        return;
    skipped_ = true;
    emit skippedChanged();
}

void LetterModel::setFinished(bool finished)
{
    if (finished_ == finished || !finished)
        return;
    finished_ = true;
    emit finishedChanged();
}

namespace LetterClock {

namespace {
double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}
} // namespace

double signOffAt(int wordCount)
{
    return wordCount / wordsPerSecond + writingStarts;
}

double postmarkAt(int wordCount)
{
    return signOffAt(wordCount) + signatureSeconds;
}

// For 90 words the sign-off comes at 6.95, the postmark at 7.75 and the end at 8.55. With reduced
// motion moment() starts 1.95 ahead, so 6.6 wall seconds reach the same letter time.
double finishAfter(int wordCount, bool reduceMotion)
{
    const double end = postmarkAt(wordCount) + endsAfterPostmark;
    return reduceMotion ? end - writingStarts : end;
}

Paper paper(double t, int wordCount)
{
    Paper p;
    // Left unclamped: at t = 0 it is -35.1, and the painter uses the negative range to time the
    // greeting.
    p.revealed = (t - writingStarts) * wordsPerSecond;
    p.signature = clamp01((t - signOffAt(wordCount)) / signatureSeconds);
    p.stamp = clamp01((t - postmarkAt(wordCount)) / stampSeconds);
    p.stampScale = 1.4 - 0.4 * p.stamp;
    p.postscript = clamp01((t - postmarkAt(wordCount)) / postscriptSeconds);
    return p;
}

Envelope envelope(double t)
{
    Envelope e;
    // Eases out: at t = 0.25 the arrival is already 0.75. It reaches 1 at 0.5, when the seal and
    // the opening begin.
    const double in = 1 - std::min(2 * t, 1.0);
    e.arrival = 1 - in * in;
    e.opening = clamp01((t - 0.5) / 0.3);
    e.seal = clamp01((t - 0.5) * 4);
    e.departure = clamp01((t - 1.05) / 0.4);
    return e;
}

Vec2 envelopeStart(Vec2 fromGift)
{
    return { std::clamp(fromGift.x, -150.0, 150.0), std::clamp(fromGift.y, -200.0, 230.0) };
}

Sheet sheet(double t)
{
    Sheet s;
    // Unfolding runs from 1.45, where the rise ends, to 1.95, where the writing starts. Halfway
    // through, heightScale is 0.34 + 0.66 * 0.75 = 0.835.
    s.unfold = clamp01((t - 1.45) * 2);
    s.rise = std::min((t - 1.05) / 0.4, 1.0);
    const double folded = 1 - s.unfold;
    s.heightScale = 0.34 + 0.66 * (1 - folded * folded);
    s.drop = (1 - s.rise) * 120;
    return s;
}

Moment moment(double elapsed, bool reduceMotion, bool skipped)
{
    if (skipped)
        return { everything, 1 };
    if (!reduceMotion)
        return { elapsed, 1 };
    // Without motion the letter stands unfolded from the start and fades in.
    return { elapsed + writingStarts, std::min(std::max(elapsed, 0.0) / 0.4, 1.0) };
}

} // namespace LetterClock
} // namespace kelvara::app
