#pragma once
// The tray panel's small pieces: the neutral rounded box the main page groups its controls in, the
// live banner of the current weather, and the grid cell that picks an effect.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QAbstractButton>
#include <QWidget>

class QVBoxLayout;

namespace kelvara::app {

class LivePreview;
class Settings;

// Rows top to bottom, spacing 8, padded 9, on a faint rounded box (radius 12).
class PanelBox final : public QWidget {
    Q_OBJECT
public:
    explicit PanelBox(QWidget* parent = nullptr);
    QVBoxLayout& rows() { return *rows_; }
    // Adds a row under a thin line that starts `indent` px in (under the row's texts); no line above
    // the first row.
    void addDividedRow(QWidget* row, int indent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

// 70 px: the weather's live picture darkened towards the bottom with its name on a capsule, or, while
// the weather is off, dimmed under "Off". The picture moves only while it is not paused.
class PanelBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerHeight = 70;

    PanelBanner(WeatherEffect effect, bool on, Settings& settings, QWidget* parent = nullptr);
    void setPaused(bool paused);
    bool paused() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeatherEffect effect_;
    bool on_;
    LivePreview* live_;
};

// One offered effect: its tile over its short name; checked when it is the chosen effect.
class EffectCell final : public QAbstractButton {
    Q_OBJECT
public:
    EffectCell(WeatherEffect effect, bool selected, bool weatherOn, QWidget* parent = nullptr);
    WeatherEffect effect() const { return effect_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeatherEffect effect_;
    bool weatherOn_;
};

} // namespace kelvara::app
