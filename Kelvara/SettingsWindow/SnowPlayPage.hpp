#pragma once
// The Snow Play page below its stage: playing with the snow, how to play, the snowmen, the fox, Santa
// and the bells with the user's name and the kept wishes. Every control writes its setting at once.

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Previews/CharacterArt.hpp"

#include <QString>

#include <optional>

namespace kelvara::app {

class FormPage;
class SettingLabel;
class SettingsView;

void addSnowPlaySections(FormPage& form, SettingsView& view);

// A row label whose tile shows a character's picture instead of a symbol.
SettingLabel* characterLabel(
    const QString& title, const std::optional<QString>& subtitle, CharacterName character, NamedColour tint);

} // namespace kelvara::app
