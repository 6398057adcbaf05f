#pragma once
// The bodies of the panel's fox, Santa and snowmen pages (below their header), with the tinted
// character card and the hint line they are made of, and the texts that follow the settings.

#include "Engine/Christmas/Santa.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace kelvara::app {

class PanelView;
enum class PanelPage;

// The character's stage picture (when it has one) beside a title and a wrapping subtitle, on a
// gradient of the tint.
class CharacterCard final : public QWidget {
    Q_OBJECT
public:
    CharacterCard(CharacterName character, const QString& title, const QString& subtitle, const QColor& tint,
        QWidget* parent = nullptr);
    bool hasPicture() const { return hasPicture_; }
    void setTexts(const QString& title, const QString& subtitle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    bool hasPicture_ = false;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// A secondary symbol in an 18 px column beside a wrapping caption.
QWidget* hintLine(const QString& symbol, const QString& text, QWidget* parent = nullptr);

struct CardText {
    QString title;
    QString subtitle;
};

CardText foxCardText(bool foxStays);
QString santaCardTitle(bool santaMayCome, GiftKind next);
QString snowmenCardTitle(int built);

// The page's column of blocks, without its header.
QWidget* buildSubPageBody(PanelView& view, PanelPage page, QWidget* parent);

} // namespace kelvara::app
