// The card panel's buttons: Copy, Save…, Show in folder and Email, for a still card and (through its
// video) for a moving one. Files handed to other programs live in fresh folders of their own inside the
// private card folder, so keeping one for the program that took it keeps nothing else.
#include "Engine/Texts/SnowCardEmail.hpp"
#include "Kelvara/Cards/CardTexts.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Kelvara/Floating/WishPanelWindow.hpp"
#include "Platform/FileManager.hpp"
#include "Platform/MailComposer.hpp"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>
#include <QWindow>

#include <sys/stat.h>

namespace kelvara::app {

namespace {

// Email presses up to and including 2000 ms after the last accepted one are ignored: with one at 0
// ms, a press at 1500 or 2000 is dropped and one at 2001 goes through.
constexpr qint64 emailGuardMs = 2000;
constexpr int shownAddressLength = 40;

// The first `count` user-perceived characters.
QString firstCharacters(const QString& text, int count)
{
    // Counting grapheme boundaries keeps an accented letter or a joined emoji whole, where cutting
    // by QChar could split it. Text with fewer than `count` characters runs out of boundaries and
    // comes back unchanged.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int seen = 0; seen < count; ++seen)
        if (finder.toNextBoundary() < 0)
            return text;
    return text.left(finder.position());
}

void putPictureOnClipboard(const QImage& picture, const QByteArray& png)
{
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* data = new QMimeData();
    data->setImageData(picture);
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The first free name for the file in the folder: "name.ext", then "name 2.ext", "name 3.ext", …
QString freeName(const QDir& folder, const QString& fileName)
{
    // Only the last extension is set apart: "a.b.mp4" is followed by "a.b 2.mp4". The exists()
    // check follows links and reports false for a dangling one, so links are tested separately to
    // count their names as taken.
    const QFileInfo info(fileName);
    QString candidate = fileName;
    for (int n = 2;
         QFileInfo::exists(folder.filePath(candidate)) || QFileInfo(folder.filePath(candidate)).isSymLink();
         ++n)
        candidate = info.completeBaseName() + u' ' + QString::number(n) + u'.' + info.suffix();
    return folder.filePath(candidate);
}

} // namespace

QImage SnowCardController::cardPicture()
{
    // Without a card the result is a null image; the still-card actions stop on the empty PNG
    // check that follows.
    if (!model_)
        return {};
    return renderFace(cardFace(*model_), pictures_);
}

void SnowCardController::handOn(const QString& path)
{
    if (outlets_.handOn)
        outlets_.handOn(path);
}

void SnowCardController::setKeptAbove(bool above)
{
    if (panel_)
        panel_->setKeptAbove(above);
}

std::optional<QString> SnowCardController::freshFolder()
{
    // A missing outlet and an outlet with no folder to give both end in the beep below. Callers
    // therefore return quietly on nullopt instead of beeping again.
    const std::optional<QString> folder = outlets_.folder ? outlets_.folder() : std::nullopt;
    if (folder) {
        const QString fresh = QDir(*folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // mkdir fails if the name already exists, so success means this call made the folder. Mode
        // 0700 gives access to its owner alone from the first moment, with no later chmod.
        if (::mkdir(QFile::encodeName(fresh).constData(), 0700) == 0)
            return fresh;
    }
    beep_();
    return std::nullopt;
}

// The caller must have checked model_, which is used here for the file name. Every failure has
// already beeped by the time nullopt is returned.
std::optional<QString> SnowCardController::writeCardPNG(const QByteArray& png)
{
    const std::optional<QString> folder = freshFolder();
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(
        QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "png")));
    if (writeCardFile(path, png) != CardWrite::written) {
        beep_();
        return std::nullopt;
    }
    return path;
}

// The hand-off runs before this returns when the last video can be reused, and otherwise once the
// export has finished. The QPointer turns it into a no-op if the controller has gone by then.
void SnowCardController::makeVideoFor(void (SnowCardController::*handOff)(const QString& path))
{
    makeVideo([self = QPointer(this), handOff](const QString& path) {
        if (self)
            ((*self).*handOff)(path);
    });
}

void SnowCardController::copyCard()
{
    if (!model_ || model_->exporting())
        return;
    // A moving card leaves here and comes back through copyVideo; the rest of the method handles
    // the still picture.
    if (model_->kind() == SnowCardKind::moving) {
        makeVideoFor(&SnowCardController::copyVideo);
        return;
    }
    const QImage picture = cardPicture();
    const QByteArray png = letterPNGData(picture);
    if (png.isEmpty()) {
        beep_();
        return;
    }
    putPictureOnClipboard(picture, png);
    showStatus(cardText(CardText::copied, model_->language()), 3);
}

void SnowCardController::saveCard()
{
    if (!model_ || saving_ || model_->exporting())
        return;
    if (model_->kind() == SnowCardKind::moving) {
        makeVideoFor(&SnowCardController::saveVideo);
        return;
    }
    // The picture is encoded before the chooser opens, so what gets saved is the card as it looked
    // when Save was pressed, even if it is edited while the dialog is up.
    const QByteArray png = letterPNGData(cardPicture());
    if (png.isEmpty()) {
        beep_();
        return;
    }
    runSaveChooser(QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "png")),
        [png](const QString& target) { return writeCardFile(target, png); });
}

void SnowCardController::runSaveChooser(
    const QString& fileName, std::function<CardWrite(const QString& target)> writer)
{
    // saveVideo arrives here after an export without looking at saving_ itself, so the check that
    // keeps a second chooser from opening has to be here.
    if (!model_ || saving_)
        return;
    // Pictures (videos: Videos) rather than the desktop: it is where Linux desktops keep these.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (fileName.endsWith(QStringLiteral(".mp4")))
        folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The chooser needs a folder that exists to start in, so an unset or missing Pictures or
    // Videos folder falls back to home.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    setSaving(true);
    activateApp();
    const QPointer<SnowCardModel> card = model_;
    chooser_(QDir(folder).filePath(fileName),
        [self = QPointer(this), card, writer = std::move(writer)](std::optional<QString> path) {
            // The answer comes later, when the card may have closed or been replaced. The chosen
            // path belongs to the card that asked, so for any other card nothing is written.
            if (!self || !card || self->model_ != card)
                return;
            // The saving state and the focus are put back before the path is looked at, so a
            // cancelled dialog gets the same clean-up as a completed one.
            self->setSaving(false);
            self->returnFocus();
            if (!path)
                return;
            if (writer(*path) == CardWrite::written)
                self->showStatus(cardText(CardText::saved, card->language()), 3);
            else
                self->beep_();
        });
}

void SnowCardController::activateApp()
{
    if (!panel_)
        return;
    // The window to return to must be read before the card is activated, or the answer would be
    // the card itself. If one of our own windows is active already, the earlier remembered window
    // is kept; if none is active, it is forgotten.
    const std::optional<std::uintptr_t> active
        = outlets_.activeWindow ? outlets_.activeWindow() : std::nullopt;
    if (!active)
        previousWindow_.reset();
    else if (!isOwnWindow(*active))
        previousWindow_ = active;
    // internalWinId() is 0 until the panel has a native window, and unlike winId() it does not
    // create one just by being asked.
    if (outlets_.activate && panel_->internalWinId() != 0)
        outlets_.activate(panel_->internalWinId());
    panel_->activateWindow();
}

void SnowCardController::returnFocus()
{
    // Both remembered windows are taken and cleared at once, so one activation leads to at most
    // one hand-back, even when the method returns early.
    const std::optional<std::uintptr_t> previous = std::exchange(previousWindow_, std::nullopt);
    const std::optional<std::uintptr_t> dialog = std::exchange(dialogWindow_, std::nullopt);
    if (!previous || !outlets_.activate)
        return;
    const std::optional<std::uintptr_t> active
        = outlets_.activeWindow ? outlets_.activeWindow() : std::nullopt;
    // Only while the focus is still ours (the card's, or the dialog's that has gone), or nowhere yet as the
    // dialog goes: the user may have gone on to another program meanwhile.
    if (!active || ((isOwnWindow(*active) || active == dialog) && *active != *previous)) {
        // For handBackGraceMs after this, cardActivated() answers an activation of the card by
        // passing the focus on to the same window again.
        outlets_.activate(*previous);
        handedBackTo_ = previous;
        handBackUntil_ = outlets_.now().addMSecs(handBackGraceMs);
    }
}

void SnowCardController::cardActivated()
{
    // Clearing the target first limits this to one repeat. A second activation within the grace
    // time, or a first one after it, leaves the focus on the card.
    const std::optional<std::uintptr_t> previous = std::exchange(handedBackTo_, std::nullopt);
    if (previous && outlets_.activate && outlets_.now() < handBackUntil_)
        outlets_.activate(*previous);
}

void SnowCardController::shareCard()
{
    if (!model_ || model_->exporting())
        return;
    if (model_->kind() == SnowCardKind::moving) {
        makeVideoFor(&SnowCardController::showFile);
        return;
    }
    const QByteArray png = letterPNGData(cardPicture());
    if (png.isEmpty()) {
        beep_();
        return;
    }
    // The file manager needs a real file to point at, so the still picture is written out first.
    // writeCardPNG beeps for its own failures, so there is no else branch.
    if (const std::optional<QString> path = writeCardPNG(png))
        showFile(*path);
}

void SnowCardController::showFile(const QString& path)
{
    if (!model_)
        return;
    handOn(path);
    // The file manager's window comes up over the card, not under it.
    setKeptAbove(false);
    if (!outlets_.files) {
        openFolderOf(path);
        return;
    }
    // The result comes through a callback, and a file manager that cannot select the item gets the
    // plain folder opened instead. The path is captured by value because the caller's string may
    // be gone by then.
    outlets_.files->showItem(path.toStdString(), [self = QPointer(this), path](bool shown) {
        if (self && !shown)
            self->openFolderOf(path);
    });
}

void SnowCardController::openFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const bool opened = outlets_.files ? outlets_.files->openFolder(folder.toStdString())
                                       : QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    // No other window came up, so the card returns to the top, undoing the setKeptAbove(false) in
    // showFile.
    if (!opened) {
        setKeptAbove(true);
        beep_();
    }
}

void SnowCardController::emailCard()
{
    if (!model_ || saving_ || model_->exporting())
        return;
    const QDateTime now = outlets_.now();
    // The lower bound matters when the clock is set back: the difference turns negative, and
    // without it Email would stay blocked until the clock caught up.
    if (lastEmail_ && lastEmail_->msecsTo(now) <= emailGuardMs && lastEmail_->msecsTo(now) >= 0)
        return;
    const SantaQuotes::Language language = model_->language();
    const SnowCardEmail::Parsed parsed = SnowCardEmail::parse(model_->emailTo().toStdString());
    // One bad address stops the whole mail, and the first is named in the status, cut to 40
    // characters so that a long paste still fits.
    if (!parsed.invalid.empty()) {
        beep_();
        showStatus(
            cardText(CardText::checkAddress, language)
                .arg(firstCharacters(QString::fromStdString(parsed.invalid.front()), shownAddressLength)),
            5);
        return;
    }
    if (parsed.tooMany()) {
        beep_();
        showStatus(cardText(CardText::tooManyAddresses, language).arg(SnowCardEmail::maxRecipients), 5);
        return;
    }
    // Recipients, subject and body are taken now, before any video is made, so changes to the card
    // during the export do not reach this mail.
    platform::MailDraft draft;
    draft.recipients = parsed.valid;
    draft.subject = SnowCardText::subject(model_->from().toStdString());
    draft.body = SnowCardText::body(model_->to().toStdString(), model_->from().toStdString());
    // The guard starts once the addresses have passed, so after a refused address the user can
    // correct it and press Email again at once.
    lastEmail_ = now;

    const QImage picture = cardPicture();
    const QByteArray png = letterPNGData(picture);
    if (model_->kind() == SnowCardKind::moving) {
        // The draft is captured by copy and the lambda is mutable, since the attachment path is
        // known only when the video is done.
        makeVideo([self = QPointer(this), draft, png](const QString& path) mutable {
            if (!self)
                return;
            draft.attachment = path.toStdString();
            self->deliverMail(std::move(draft), true, png);
        });
        return;
    }
    if (png.isEmpty()) {
        beep_();
        return;
    }
    const std::optional<QString> path = writeCardPNG(png);
    if (!path)
        return;
    draft.attachment = path->toStdString();
    deliverMail(std::move(draft), false, png);
}

void SnowCardController::deliverMail(platform::MailDraft draft, bool moving, const QByteArray& png)
{
    if (!model_)
        return;
    setKeptAbove(false);
    // The mail program may read the file long after this card has closed.
    handOn(QString::fromStdString(draft.attachment));
    // The routes run in a fixed order: portal, then mailCommand, then mailFallback. Each is tried
    // only after the one before it has reported that nothing opened.
    tryMailRoute(platform::MailRoute::portal, draft, moving, png);
}

void SnowCardController::tryMailRoute(std::optional<platform::MailRoute> route,
    const platform::MailDraft& draft, bool moving, const QByteArray& png)
{
    // An empty route means the list is used up; without a mail outlet there is nothing to try, so
    // the fallback comes straight away.
    if (!route || !outlets_.mail) {
        mailFallback(draft, moving, png);
        return;
    }
    const std::optional<platform::MailRoute> next = *route == platform::MailRoute::portal
        ? std::optional(platform::MailRoute::mailCommand)
        : std::nullopt;
    // The callback carries its own copies of the draft and the PNG for the next attempt. If the
    // card has been closed or replaced meanwhile, the chain ends there.
    outlets_.mail->compose(*route, draft,
        [self = QPointer(this), card = QPointer(model_.data()), draft, moving, png, next](bool opened) {
            if (!self || !card || self->model_ != card)
                return;
            if (opened)
                self->showStatus(cardText(CardText::emailReady, card->language()), 5);
            else
                self->tryMailRoute(next, draft, moving, png);
        });
}

void SnowCardController::mailFallback(const platform::MailDraft& draft, bool moving, const QByteArray& png)
{
    if (!model_)
        return;
    if (moving) {
        deliverVideoByLink(draft);
        return;
    }
    const SantaQuotes::Language language = model_->language();
    QImage picture;
    // The picture is decoded from the PNG rather than drawn again, so both clipboard formats show
    // the card as it was when Email was pressed.
    picture.loadFromData(png, "PNG");
    putPictureOnClipboard(picture, png);
    // A mailto link carries the recipients, subject and body but not the card, which is why the
    // picture is already on the clipboard for pasting. No link counts as a failure to open.
    const std::optional<std::string> link
        = SnowCardEmail::mailtoURL(draft.recipients, draft.subject, draft.body);
    const bool opened = link
        && (outlets_.mail ? outlets_.mail->openLink(*link)
                          : QDesktopServices::openUrl(QUrl(QString::fromStdString(*link), QUrl::StrictMode)));
    if (opened) {
        showStatus(cardText(CardText::cardCopiedForEmail, language), 8);
        return;
    }
    setKeptAbove(true);
    beep_();
    showStatus(cardText(CardText::noMailApp, language), 6);
}

void SnowCardController::deliverVideoByLink(const platform::MailDraft& draft)
{
    const QString videos = outlets_.videos ? outlets_.videos() : QString();
    // A relative path would be resolved against the working directory, and the user's copy would
    // land somewhere unexpected.
    if (videos.isEmpty() || !QDir::isAbsolutePath(videos)) {
        beep_();
        return;
    }
    const QDir folder(QDir(videos).filePath(QStringLiteral("Kelvara")));
    const QString destination
        = freeName(folder, QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "mp4")));
    // QFile::copy never overwrites, so a file that takes the name after freeName looked makes the
    // copy fail rather than be replaced.
    if (!folder.mkpath(QStringLiteral("."))
        || !QFile::copy(QString::fromStdString(draft.attachment), destination)) {
        setKeptAbove(true);
        beep_();
        return;
    }
    // The copy is the user's now: it is never removed by this program.
    putVideoOnClipboard(destination);
    // If no link can be built the method still carries on: the video is already saved and on the
    // clipboard, so the user can attach it by hand.
    if (const std::optional<std::string> link
        = SnowCardEmail::mailtoURL(draft.recipients, draft.subject, draft.body)) {
        if (outlets_.mail)
            outlets_.mail->openLink(*link);
        else
            QDesktopServices::openUrl(QUrl(QString::fromStdString(*link), QUrl::StrictMode));
    }
    if (outlets_.files)
        outlets_.files->showItem(destination.toStdString(), [](bool) {});
    showStatus(cardText(CardText::videoSavedForEmail, model_->language()), 10);
}

} // namespace kelvara::app
