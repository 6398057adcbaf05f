#pragma once
// The snow-card editor sheet: the title, the live preview of the card beside the form, the status line
// (or the video's progress with Cancel) and the action row. Always in light colours on the card's paper,
// whatever the desktop's theme.

#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace kelvara::app {

class CardPictures;
class SnowCardForm;

// The face the card's choices and words make, as the preview shows it and the actions hand it out.
SnowCardFace cardFace(const SnowCardModel& model);

// The still card as the preview shows it: scaled to fit 228 × 405, a "6 s video" badge on moving cards.
class SnowCardPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 228;
    static constexpr int columnHeight = 405;

    SnowCardPreview(SnowCardModel& model, CardPictures& pictures, QWidget* parent = nullptr);
    // The scale of a card of that size: the square one 228 wide, the story one 405 high.
    static double scaleFor(SnowCardSize size);
    const QImage& picture() const { return picture_; }
    bool showsBadge() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<SnowCardModel> model_;
    CardPictures& pictures_;
    QImage picture_;
    QLabel* badge_ = nullptr;
};

class SnowCardEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 720;

    SnowCardEditor(SnowCardModel& model, CardPictures& pictures, QWidget* parent = nullptr);

    SnowCardForm* form() const { return form_; }
    SnowCardPreview* preview() const { return preview_; }
    QPushButton* button(const QString& objectName) const;
    QLabel* statusLabel() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    QPointer<SnowCardModel> model_;
    SnowCardForm* form_ = nullptr;
    SnowCardPreview* preview_ = nullptr;
    QStackedWidget* statusLine_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QPushButton*> actions_; // off while a video is made
};

} // namespace kelvara::app
