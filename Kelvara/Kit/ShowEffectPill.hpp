#pragma once
// The pill at the bottom right of an effect page's banner: "Showing now" while that effect is the one on
// the desktop, else a "Show <title>" button that makes it so (effect first, then the switch on).

#include "Engine/Rules/WeatherEffect.hpp"

#include <QAbstractButton>

namespace kelvara::app {

class Settings;

class ShowEffectPill final : public QAbstractButton {
    Q_OBJECT
public:
    ShowEffectPill(WeatherEffect effect, Settings& settings, QWidget* parent = nullptr);

    WeatherEffect effect() const { return effect_; }
    // The weather is on and shows this effect: the pill is a label, not a button (it takes no focus nor
    // press, and tells assistive tools it is text).
    bool isShowingNow() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QString symbol() const;
    QMargins padding() const;

    WeatherEffect effect_;
    Settings& settings_;
};

} // namespace kelvara::app
