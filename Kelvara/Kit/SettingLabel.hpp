#pragma once
// Row labels. SettingLabel: a 26 px tile (a symbol's, or another such as a character's), the title and an
// optional subtitle that wraps onto as many lines as it needs. RowLabel: the tray panel's smaller label, a
// secondary symbol in a 20 px column and the title. Texts are shown as plain text, never as markup.

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace kelvara::app {

class SettingLabel final : public QWidget {
    Q_OBJECT
public:
    SettingLabel(const QString& title, const std::optional<QString>& subtitle, const QString& symbol,
        const QColor& colour, QWidget* parent = nullptr);
    // With another 26 px tile in place of the symbol's (a character's picture); takes it. No tile: the
    // plain title of a toggle.
    SettingLabel(QWidget* tile, const QString& title, const std::optional<QString>& subtitle,
        QWidget* parent = nullptr);

    QLabel& titleLabel() { return *title_; }
    // None without a subtitle.
    QLabel* subtitleLabel() { return subtitle_; }
    // None on a plain label.
    QWidget* tile() { return tile_; }

private:
    QWidget* tile_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

class RowLabel final : public QWidget {
    Q_OBJECT
public:
    RowLabel(const QString& icon, const QString& title, QWidget* parent = nullptr);

    QLabel& titleLabel() { return *title_; }

private:
    QLabel* title_ = nullptr;
};

// A label for text that came from the user or the catalogue: never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// A plain-text label in the secondary colour; `wraps` lets it take as many lines as it needs.
QLabel* secondaryLabel(const QString& text, const QFont& font, bool wraps, QWidget* parent = nullptr);

} // namespace kelvara::app
