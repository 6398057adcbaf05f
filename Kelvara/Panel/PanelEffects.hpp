#pragma once
// How the tray panel names and draws each weather: the header's status word, the short name of the
// banner label, grid cell and tooltip, the symbol, the strength slider's title, symbol and setting,
// whether the wind row shows and the one-shot command button, if any.

#include "Engine/Rules/WeatherEffect.hpp"
#include "Kelvara/Commands/AppActions.hpp"
#include "Kelvara/State/SettingsKeys.hpp"

#include <QString>

#include <functional>

namespace kelvara::app {

enum class WindRow { shown, hidden, withAuroraSnow };

struct EffectCommand {
    QString title; // empty: the effect has no button
    QString symbol;
    std::function<void()> AppActions::*command = nullptr;
};

struct PanelEffectFacts {
    QString statusWord;
    QString shortName;
    QString symbol;
    QString strengthTitle;
    QString strengthSymbol;
    SettingKey strength;
    WindRow wind;
    EffectCommand action;
};

const PanelEffectFacts& panelFacts(WeatherEffect effect);

} // namespace kelvara::app
