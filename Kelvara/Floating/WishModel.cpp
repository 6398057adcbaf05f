/*
 * Keeps the state of one slip and signals its changes. Typed words pass through `write`, which
 * stores the cleaned form and raises the shake count when cleaning altered them. `send` takes the
 * stored words, records the time and leaves the hand-over to the scheduler; nothing here clears
 * `sending_`, so a model serves one send.
 */
#include "Kelvara/Floating/WishModel.hpp"

#include "Engine/Christmas/WishCare.hpp"

#include <QPointer>

namespace kelvara::app {

QString trimSpacesAndTabs(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// `opened_` is read through `clock_`, so `clock_` must stay declared before it.
WishModel::WishModel(bool reduceMotion, platform::Scheduler& scheduler, PanelClock clock, QObject* parent)
    : QObject(parent)
    , reduceMotion_(reduceMotion)
    , scheduler_(scheduler)
    , clock_(clock ? std::move(clock) : PanelClock(steadySeconds))
    , opened_(clock_())
{
}

void WishModel::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    emit textChanged();
}

void WishModel::setShakes(int shakes)
{
    if (shakes_ == shakes)
        return;
    shakes_ = shakes;
    emit shakesChanged();
}

void WishModel::setSettled(bool settled)
{
    if (settled_ == settled)
        return;
    settled_ = settled;
    emit settledChanged();
}

bool WishModel::write(const QString& typed)
{
    const QString cleaned = QString::fromStdString(WishCare::cleanWish(typed.toStdString()));
    setText(cleaned);
    if (cleaned == typed)
        return false;
    setShakes(shakes_ + 1);
    return true;
}

void WishModel::send(bool quietly)
{
    if (sending_)
        return;
    std::optional<std::string> words;
    if (!quietly) {
        // `setText` stores text uncleaned, so the words are cleaned again here; blanks alone leave
        // `words` empty, as a quiet wish does.
        const QString cleaned
            = trimSpacesAndTabs(QString::fromStdString(WishCare::cleanWish(text_.toStdString())));
        if (!cleaned.isEmpty())
            words = cleaned.toStdString();
    }
    // Both values are set before either signal, because the view's `sendingChanged` slot reads
    // `sentAt` at once.
    sending_ = true;
    sentAt_ = clock_();
    emit sendingChanged();
    emit sentAtChanged();
    // The words go once the slip has turned into a star; a model gone by then sends nothing.
    scheduler_.startOneShot(reduceMotion_ ? quickSendSeconds : sendSeconds, [self = QPointer(this), words] {
        if (self && self->onSent)
            self->onSent(words);
    });
}

} // namespace kelvara::app
