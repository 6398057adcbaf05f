// A moving card is handed out as its six-second video: made in the background with the panel showing its
// progress, reused while nothing the card shows has changed, and passed to Copy, Save…, Show in folder or
// Email when done. A job's late outcome counts only while it is still the card's current job.
#include "Kelvara/Cards/CardTexts.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace kelvara::app {

namespace {

QString optionalPart(const std::optional<std::string>& part)
{
    return part ? QStringLiteral("+") + QString::fromStdString(*part) : QStringLiteral("-");
}

// Everything the video shows; the parts are kept apart by a character no card text can hold (line breaks
// and controls are cleaned out of the words).
QString videoKey(const SnowCardModel& model)
{
    const SnowCardWords words = model.words();
    const QChar unit(0x1F);
    const QString wordsText = optionalPart(words.greeting) + unit + optionalPart(words.toName) + unit
        + QString::fromStdString(words.message) + unit + optionalPart(words.signOff);
    return QString::fromLatin1(SnowCardDesigns::toString(model.design())) + u'|'
        + QString::fromLatin1(SnowCardSizes::toString(model.size())) + u'|' + wordsText + u'|'
        + (model.footer() ? QStringLiteral("true") : QStringLiteral("false")) + u'|' + model.wallpaperID();
}

} // namespace

std::optional<QString> SnowCardController::lastVideo() const
{
    if (!lastVideo_)
        return std::nullopt;
    return lastVideo_->path;
}

void SnowCardController::makeVideo(HandOff handOff)
{
    if (!model_ || model_->exporting())
        return;
    const QString key = videoKey(*model_);
    if (lastVideo_ && lastVideo_->key == key && QFileInfo::exists(lastVideo_->path)) {
        handOff(lastVideo_->path);
        return;
    }
    const QImage still = cardPicture();
    if (still.isNull()) {
        beep_();
        return;
    }
    const std::optional<QString> folder = freshFolder();
    if (!folder)
        return;
    const QString path
        = *folder + u'/' + QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "mp4"));
    SnowCardVideoWriter::Job job { still, makeMotionScene(*model_, true, pictures_, lights_), path };

    auto cancel = std::make_shared<SnowCardCancel>();
    exportCancel_ = cancel;
    afterVideo_ = std::move(handOff);
    statusTimer_.stop();
    model_->setStatus(std::nullopt);
    model_->setProgress(0);
    model_->setExporting(true);

    const QPointer<SnowCardModel> card = model_;
    SnowCardVideoHooks hooks;
    hooks.progress = [card](double value) {
        if (card)
            card->setProgress(value);
    };
    hooks.finished = [this, key, path, cancel](const SnowCardVideoWriter::Result& result) {
        finishVideo(result, key, path, cancel);
    };
    outlets_.startVideo(std::move(job), this, std::move(hooks), cancel);
}

void SnowCardController::finishVideo(const SnowCardVideoWriter::Result& result, const QString& key,
    const QString& path, const std::shared_ptr<SnowCardCancel>& cancel)
{
    if (cancel != exportCancel_ || !model_)
        return;
    exportCancel_.reset();
    model_->setExporting(false);
    const HandOff handOff = std::exchange(afterVideo_, nullptr);
    if (!result.ok()) {
        if (result.outcome != SnowCardVideoWriter::Outcome::cancelled) {
            beep_();
            showStatus(cardText(CardText::videoFailed, model_->language()), 6);
        }
        return;
    }
    lastVideo_ = MadeVideo { key, path };
    if (handOff)
        handOff(path);
}

void SnowCardController::cancelVideo()
{
    if (exportCancel_)
        std::exchange(exportCancel_, nullptr)->cancel();
    afterVideo_ = nullptr;
    if (model_)
        model_->setExporting(false);
}

void SnowCardController::forgetVideo()
{
    if (exportCancel_)
        std::exchange(exportCancel_, nullptr)->cancel();
    afterVideo_ = nullptr;
    lastVideo_.reset();
}

void SnowCardController::copyVideo(const QString& path)
{
    if (!model_)
        return;
    putVideoOnClipboard(path);
    handOn(path);
    showStatus(cardText(CardText::videoCopied, model_->language()), 6);
}

void SnowCardController::putVideoOnClipboard(const QString& path)
{
    // A file manager or chat pastes the file; an image editor or a chat that takes only pictures gets
    // the still card.
    const QUrl url = QUrl::fromLocalFile(path);
    auto* data = new QMimeData();
    data->setUrls({ url });
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    const QImage picture = cardPicture();
    const QByteArray png = letterPNGData(picture);
    if (!png.isEmpty()) {
        data->setImageData(picture);
        data->setData(QStringLiteral("image/png"), png);
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

void SnowCardController::saveVideo(const QString& path)
{
    if (!model_)
        return;
    runSaveChooser(QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "mp4")),
        [path](const QString& target) {
            QFile video(path);
            if (!video.open(QIODevice::ReadOnly))
                return CardWrite::failed;
            return writeCardFile(target, video.readAll());
        });
}

} // namespace kelvara::app
