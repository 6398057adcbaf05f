#pragma once
// The snow-only part of the panel's main page: the play box ("Clear snow" and six tiles that send the
// toys), the three rows into the fox, Santa and snowmen pages with their short status, and the last
// tree message. The rules of each tile are plain functions of the play flags.

#include "Engine/Christmas/Santa.hpp"
#include "Kelvara/Commands/AppActions.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"

#include <QAbstractButton>
#include <QString>
#include <QVariantAnimation>

#include <array>
#include <functional>

class QVBoxLayout;

namespace kelvara::app {

class PanelView;
enum class PanelPage;

enum class PlayTile { snowmen, fox, tree, santa, slingshot, plough };

// What the tiles' enabling, highlight, title and tooltip depend on.
struct PlayFlags {
    bool isOn = false;
    bool piling = false;
    bool playWithSnow = false;
    bool santaMayCome = false; // any time of year, or in the season
    bool slingshotOut = false;
    bool ploughDriving = false;
};

struct PlayTileLook {
    QString title;
    QString tooltip;
    bool enabled = false;
    bool active = false;
};

struct PlayTileFacts {
    PlayTile tile;
    CharacterName character;
    NamedColour tint;
    std::function<void()> AppActions::*command;
    // What the tile sends comes in along the bottom of the screen, from its edge, where the open panel (a
    // tray at the right, no strut) may hide it: the panel closes so that the user sees it come.
    bool closesPanel = false;
};

// In grid order: two rows of three.
const std::array<PlayTileFacts, 6>& playTiles();
PlayTileLook playTileLook(PlayTile tile, const PlayFlags& flags);

// The rows' status texts.
QString foxStatus(bool foxStays, int visitorMinutes);
QString santaStatus(bool santaMayCome, GiftKind next);
QString snowmenStatus(int built);
QString giftWord(GiftKind kind);

// A toy tile: the character over its title, lit in its tint while active, faded while disabled.
class PlayTileButton final : public QAbstractButton {
    Q_OBJECT
public:
    // A pressed tile eases to 95 % about its centre over this long, and back when let go.
    static constexpr int pressMs = 120;

    PlayTileButton(const PlayTileFacts& facts, const PlayTileLook& look, QWidget* parent = nullptr);
    bool active() const { return active_; }
    // The tile's drawn size now, 0.95 to 1.
    double pressScale() const;
    // Takes the look in place: title, tooltip, enabling and highlight.
    void apply(const PlayTileLook& look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void easeTo(double scale);

    CharacterName character_;
    QColor tint_;
    bool active_;
    QVariantAnimation press_;
};

// A row into a sub-page: the character, the title, the status and a chevron.
class PlayRowButton final : public QAbstractButton {
    Q_OBJECT
public:
    PlayRowButton(CharacterName character, NamedColour tint, const QString& title, const QString& status,
        QWidget* parent = nullptr);
    const QString& status() const { return status_; }
    void setStatus(const QString& status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CharacterName character_;
    QColor tint_;
    QString status_;
};

PlayFlags currentPlayFlags(PanelView& view);
// The play box, the rows box and the tree message, top to bottom, added to `column`.
void addPlayItems(PanelView& view, QWidget* page, QVBoxLayout& column);

} // namespace kelvara::app
