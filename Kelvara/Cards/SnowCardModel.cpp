/*
 * Holds the state of one card and announces its changes. The setters, apart from setShareAnchor(),
 * go through assign(), which stores the value before it signals, so a slot already reads the new
 * one. The three setters behind the card's words then emit wordsChanged as well, and words()
 * composes the current texts on each call. Only the constructor cleans text; the setters store
 * what they are given.
 */
#include "Kelvara/Cards/SnowCardModel.hpp"

#include <utility>

namespace kelvara::app {

namespace SnowCardKinds {

const char* toString(SnowCardKind kind)
{
    return kind == SnowCardKind::moving ? "moving" : "picture";
}

// Matches exactly, so "moving" is found and "Moving" gives nullopt. A new kind needs its own text
// in toString(), which answers "picture" for anything but moving.
std::optional<SnowCardKind> fromString(std::string_view text)
{
    for (SnowCardKind kind : allCases) {
        if (text == toString(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace SnowCardKinds

namespace {

// Stores the value and tells its signal, only when the value differs; true when it did.
template <typename Value, typename Signal>
bool assign(SnowCardModel* model, Value& field, const Value& value, Signal signal)
{
    // This test also ends the circle between the model and controls that write back what they are
    // told.
    if (field == value)
        return false;
    field = value;
    (model->*signal)();
    return true;
}

} // namespace

SnowCardModel::SnowCardModel(const QString& fromName, QString wallpaperID, bool footer, bool reduceMotion,
    QDateTime opened, QObject* parent)
    : QObject(parent)
    , wallpaperID_(std::move(wallpaperID))
    , reduceMotion_(reduceMotion)
    , footer_(footer)
    , opened_(std::move(opened))
    , from_(QString::fromStdString(SnowCardText::clean(fromName.toStdString(), SnowCardText::fromLimit)))
    , introDone_(reduceMotion)
{
}

SnowCardWords SnowCardModel::words() const
{
    return SnowCardText::compose(to_.toStdString(), message_.toStdString(), from_.toStdString());
}

void SnowCardModel::setDesign(SnowCardDesign design)
{
    assign(this, design_, design, &SnowCardModel::designChanged);
}
void SnowCardModel::setSize(SnowCardSize size)
{
    assign(this, size_, size, &SnowCardModel::sizeChanged);
}
void SnowCardModel::setKind(SnowCardKind kind)
{
    assign(this, kind_, kind, &SnowCardModel::kindChanged);
}
void SnowCardModel::setExporting(bool exporting)
{
    assign(this, exporting_, exporting, &SnowCardModel::exportingChanged);
}
void SnowCardModel::setLightsFound(int count)
{
    assign(this, lightsFound_, count, &SnowCardModel::lightsFoundChanged);
}
void SnowCardModel::setProgress(double progress)
{
    assign(this, progress_, progress, &SnowCardModel::progressChanged);
}
void SnowCardModel::setEmailTo(const QString& emailTo)
{
    assign(this, emailTo_, emailTo, &SnowCardModel::emailToChanged);
}
void SnowCardModel::setIntroDone(bool done)
{
    assign(this, introDone_, done, &SnowCardModel::introDoneChanged);
}
void SnowCardModel::setStatus(const std::optional<QString>& status)
{
    assign(this, status_, status, &SnowCardModel::statusChanged);
}

void SnowCardModel::setTo(const QString& to)
{
    // wordsChanged follows toChanged and is skipped when the text is the same. The email address
    // is no part of the words, so setEmailTo() does not emit it.
    if (assign(this, to_, to, &SnowCardModel::toChanged))
        emit wordsChanged();
}

void SnowCardModel::setMessage(const QString& message)
{
    if (assign(this, message_, message, &SnowCardModel::messageChanged))
        emit wordsChanged();
}

void SnowCardModel::setFrom(const QString& from)
{
    if (assign(this, from_, from, &SnowCardModel::fromChanged))
        emit wordsChanged();
}

void SnowCardModel::setShareAnchor(QWidget* anchor)
{
    // Compared by identity.
    if (shareAnchor_.data() == anchor)
        return;
    // Held in a QPointer, which turns null without a signal when the widget is destroyed. Setting
    // null after that counts as no change.
    shareAnchor_ = anchor;
    emit shareAnchorChanged();
}

} // namespace kelvara::app
