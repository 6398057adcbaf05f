#pragma once
// The right-hand column of the snow-card editor: the design tiles, the To, email, message and From fields
// with ideas from Santa's stock, and the size and kind pickers. Every control follows the card's model
// both ways; the text fields clean each change at once (no line breaks, cut to the field's limit).

#include "Kelvara/Cards/SnowCardModel.hpp"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kelvara::app {

class CardPictures;

// "Window Snow", "Kraft & Twine", …
QString designName(SnowCardDesign design);
// The red of the selected tile's border and the editor's accents.
QColor cardRed();

// One design's tile: its picture filling a 50 × 74 rounded frame (grey without one), a red border when
// selected.
class DesignTile final : public QAbstractButton {
    Q_OBJECT
public:
    DesignTile(SnowCardDesign design, QImage picture, QWidget* parent = nullptr);
    SnowCardDesign design() const { return design_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return { 50, 74 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SnowCardDesign design_;
    QImage picture_;
    bool selected_ = false;
};

class SnowCardForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 234;

    // `pictures` may be null: the tiles are then grey.
    SnowCardForm(SnowCardModel& model, CardPictures* pictures, QWidget* parent = nullptr);

    DesignTile* tile(SnowCardDesign design) const;
    QLineEdit* toField() const { return to_; }
    QLineEdit* emailField() const { return emailTo_; }
    QPlainTextEdit* messageField() const { return message_; }
    QLineEdit* fromField() const { return from_; }
    QToolButton* ideasButton() const { return ideas_; }
    // The Ideas menu as it is built each time it opens: a submenu per group of Santa's stock.
    QMenu* ideasMenu() const { return ideasMenu_; }
    QButtonGroup* sizePicker() const { return sizes_; }
    QButtonGroup* kindPicker() const { return kinds_; }

private:
    void buildIdeas();
    void bindLine(QLineEdit* field, int limit, const QString& (SnowCardModel::*get)() const,
        void (SnowCardModel::*set)(const QString&), void (SnowCardModel::*changed)());
    void showModel();

    QPointer<SnowCardModel> model_;
    std::vector<DesignTile*> tiles_;
    QLabel* designName_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLineEdit* emailTo_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* from_ = nullptr;
    QToolButton* ideas_ = nullptr;
    QMenu* ideasMenu_ = nullptr;
    QButtonGroup* sizes_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
};

} // namespace kelvara::app
