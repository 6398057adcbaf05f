#pragma once
// The snow-card editor: the envelope intro first (unless motion is reduced), then the sheet with the
// title, the live preview of the card beside the form, the status line (or the video's progress with
// Cancel) and the action row. Always in light colours on the card's paper, whatever the desktop's theme.

#include "Kelvara/Cards/CardPreviews.hpp"
#include "Kelvara/Cards/MovingCardScene.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"
#include "Kelvara/Cards/StatusLine.hpp"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QStackedWidget;

namespace kelvara::app {

class CardPictures;
class EnvelopeIntroView;
class SnowCardForm;

// The face the card's choices and words make, as the preview shows it and the actions hand it out.
SnowCardFace cardFace(const SnowCardModel& model);

// The card as the preview shows it: scaled to fit 228 × 405, snow falling over a picture card, the
// moving layer and a "6 s video" badge over a moving one. With motion reduced no snow falls and the
// moving layer stands still.
class SnowCardPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 228;
    static constexpr int columnHeight = 405;

    SnowCardPreview(SnowCardModel& model, CardPictures& pictures, CardLights& lights, CardClock clock,
        QWidget* parent = nullptr);
    // The scale of a card of that size: the square one 228 wide, the story one 405 high.
    static double scaleFor(SnowCardSize size);
    const QImage& picture() const { return picture_; }
    bool showsBadge() const;
    // Where the card lies in the column; during a change of size, where it lies at this moment of the
    // change (0.25 s, easing in and out).
    QRectF cardRect() const;
    static constexpr int resizeMs = 250;
    const QVariantAnimation& resizing() const { return resize_; }
    FallingSnowView* fallingSnow() const { return falling_; }
    SnowCardMotionPreview* motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshLayers();
    void resize(SnowCardSize from);
    QRectF restingRect() const;

    QPointer<SnowCardModel> model_;
    CardPictures& pictures_;
    CardLights& lights_;
    QImage picture_;
    FallingSnowView* falling_ = nullptr;
    SnowCardMotionPreview* motion_ = nullptr;
    QLabel* badge_ = nullptr;
    QVariantAnimation resize_;
    SnowCardSize shownSize_ = SnowCardSize::square;
};

class SnowCardEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 720;
    // The intro ends by itself this long after the editor first shows.
    static constexpr int introMs = 2000;

    // `lights` caches the window-snow light layers (none: the editor keeps its own); `clock` gives the
    // moment the intro and the previews draw (none: the real time).
    SnowCardEditor(SnowCardModel& model, CardPictures& pictures, CardLights* lights = nullptr,
        CardClock clock = {}, QWidget* parent = nullptr);

    // The intro while it runs, else the sheet.
    QWidget* currentPhase() const;
    // None when the card opened with the intro done.
    EnvelopeIntroView* intro() const { return intro_; }
    QWidget* sheet() const { return sheet_; }
    bool introTimerRuns() const { return introTimer_.isActive(); }
    SnowCardForm* form() const { return form_; }
    SnowCardPreview* preview() const { return preview_; }
    QPushButton* button(const QString& objectName) const;
    StatusLine* statusLine() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showPhase();
    // Works out the window-snow light layer of a moving card ahead, so the moving preview never renders.
    void prepareLights();

    QPointer<SnowCardModel> model_;
    std::unique_ptr<CardLights> ownLights_;
    CardLights& lights_;
    QStackedLayout* phases_ = nullptr;
    EnvelopeIntroView* intro_ = nullptr;
    QWidget* sheet_ = nullptr;
    QTimer introTimer_;
    bool everShown_ = false;
    SnowCardForm* form_ = nullptr;
    SnowCardPreview* preview_ = nullptr;
    QStackedWidget* statusLine_ = nullptr;
    StatusLine* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QPushButton*> actions_; // off while a video is made
};

} // namespace kelvara::app
