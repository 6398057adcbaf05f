#include "Kelvara/Floating/SnowCardController.hpp"

#include "Kelvara/Cards/CardFiles.hpp"
#include "Kelvara/Cards/CardTexts.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Floating/LetterPictures.hpp"
#include "Kelvara/Floating/SantaLetterController.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Platform/MotionPreference.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

QRect snowCardPanelPlace(const std::optional<kelvara::Rect>& visibleFrame)
{
    kelvara::Rect frame { 0, 0, 0, 0 };
    if (visibleFrame) {
        frame = *visibleFrame;
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        frame = { static_cast<double>(area.x()), static_cast<double>(area.y()),
            static_cast<double>(area.width()), static_cast<double>(area.height()) };
    }
    const double w = SnowCardController::panelWidth;
    const double h = SnowCardController::panelHeight;
    const double middleX = frame.x + frame.width / 2;
    const double middleY = frame.y + frame.height / 2;
    const double top = std::min(middleY - h / 2, frame.y + frame.height - h);
    return { static_cast<int>(std::lround(middleX - w / 2)), static_cast<int>(std::lround(top)),
        static_cast<int>(w), static_cast<int>(h) };
}

SnowCardController::SnowCardController(
    platform::MotionPreference* motion, std::function<void()> clearTempFolder, QObject* parent)
    : QObject(parent)
    , motion_(motion)
    , clearTempFolder_(std::move(clearTempFolder))
    , editorFactory_(
          [](SnowCardModel& model, CardPictures& pictures) { return new SnowCardEditor(model, pictures); })
    , chooser_([](const QString& proposed, std::function<void(std::optional<QString>)> done) {
        auto* dialog = new QFileDialog(nullptr, QObject::tr("Save the snow card"), proposed);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(QObject::tr("PNG image (*.png)"));
        dialog->setDefaultSuffix(QStringLiteral("png"));
        dialog->selectFile(proposed);
        QObject::connect(
            dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
                const QStringList chosen = dialog->selectedFiles();
                done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.front())
                                                                      : std::nullopt);
            });
        dialog->open();
    })
    , beep_([] { QApplication::beep(); })
    , pictures_(KelvaraIcon::resourceFolder())
{
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] {
        if (model_ && model_->status())
            model_->setStatus(std::nullopt);
    });
}

SnowCardController::~SnowCardController()
{
    // Teardown releases the fields only: no hook runs and the folder is left to the quit.
    qApp->removeEventFilter(this);
    onClose_ = nullptr;
    delete panel_.data();
    delete model_.data();
}

void SnowCardController::show(const QString& fromName, const QString& wallpaperID, bool footer,
    const std::optional<kelvara::Rect>& visibleFrame, std::function<void()> onClose)
{
    close();
    if (clearTempFolder_)
        clearTempFolder_();
    keepFiles_ = false;
    registerLetterFonts();
    onClose_ = std::move(onClose);
    const bool reduceMotion = motion_ != nullptr && motion_->reduceMotion();

    auto* model = new SnowCardModel(fromName, wallpaperID, footer, reduceMotion);
    model->setIntroDone(reduceMotion);
    model->copy = [self = QPointer(this)] {
        if (self)
            self->copyCard();
    };
    model->save = [self = QPointer(this)] {
        if (self)
            self->saveCard();
    };
    model->close = [self = QPointer(this)] {
        if (self)
            self->close();
    };
    model_ = model;

    auto* panel = new WishPanelWindow();
    panel->setObjectName(QStringLiteral("snowCardPanel"));
    model->setParent(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editorFactory_(*model, pictures_));
    panel->setFixedSize(panelWidth, panelHeight);
    panel->present(snowCardPanelPlace(visibleFrame));
    panel_ = panel;
    composing_ = false;
    qApp->installEventFilter(this);
}

void SnowCardController::close()
{
    qApp->removeEventFilter(this);
    statusTimer_.stop();
    if (!panel_)
        return;
    WishPanelWindow* panel = panel_.data();
    panel_.clear();
    model_.clear();
    saving_ = false;
    // A press or key inside the card may be closing it: the window goes after that event.
    panel->hide();
    panel->deleteLater();
    pictures_.clear();
    if (!keepFiles_ && clearTempFolder_)
        clearTempFolder_();
    const std::function<void()> hook = std::exchange(onClose_, nullptr);
    if (hook)
        hook();
}

void SnowCardController::showStatus(const QString& text, double seconds)
{
    if (model_)
        model_->setStatus(text);
    statusTimer_.start(static_cast<int>(std::lround(seconds * 1000)));
}

void SnowCardController::setSaving(bool saving)
{
    saving_ = saving;
    if (panel_)
        panel_->setKeptAbove(!saving);
}

QImage SnowCardController::cardPicture()
{
    if (!model_)
        return {};
    return renderFace(cardFace(*model_), pictures_);
}

void SnowCardController::copyCard()
{
    const QImage picture = cardPicture();
    const QByteArray png = letterPNGData(picture);
    if (png.isEmpty()) {
        beep_();
        return;
    }
    auto* data = new QMimeData();
    data->setImageData(picture);
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    showStatus(cardText(CardText::copied, model_->language()), 3);
}

void SnowCardController::saveCard()
{
    if (!model_ || saving_)
        return;
    const QByteArray png = letterPNGData(cardPicture());
    if (png.isEmpty()) {
        beep_();
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(
        QString::fromStdString(SnowCardText::fileName(model_->to().toStdString(), "png")));
    setSaving(true);
    const QPointer<SnowCardModel> card = model_;
    chooser_(proposed, [self = QPointer(this), card, png](std::optional<QString> path) {
        if (!self || !card || self->model_ != card)
            return;
        self->setSaving(false);
        if (!path)
            return;
        if (writeCardFile(*path, png) == CardWrite::written)
            self->showStatus(cardText(CardText::saved, card->language()), 3);
        else
            self->beep_();
    });
}

bool SnowCardController::onPanel(QObject* object) const
{
    if (!panel_)
        return false;
    for (QObject* each = object; each != nullptr; each = each->parent()) {
        if (each == panel_.data())
            return true;
        if (each->isWindowType())
            return each == static_cast<QObject*>(panel_->windowHandle());
    }
    return false;
}

bool SnowCardController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        if (onPanel(watched))
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    case QEvent::KeyPress:
        if (onPanel(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !composing_
            && !saving_) {
            QMetaObject::invokeMethod(this, &SnowCardController::close, Qt::QueuedConnection);
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        // A click into the card brings it back above the windows a mail program or dialog put over it.
        if (onPanel(watched) && !saving_ && panel_)
            panel_->setKeptAbove(true);
        return false;
    default:
        return false;
    }
}

} // namespace kelvara::app
