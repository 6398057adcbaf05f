#pragma once
// The main page's two quick pickers: "Snow level" (amount, heavy snow and blizzard in one choice of
// four) and "Wind" (four presets of the shared wind). Each shows the preset the settings match, or no
// segment when they match none, follows changes made anywhere, and a click on any segment (the
// selected one too) writes its preset.

class QWidget;

namespace kelvara::app {

class SegmentedControl;
class Settings;

// A label above its picker; the picker is the child named "snowLevel" or "wind".
QWidget* snowLevelRow(Settings& settings, QWidget* parent = nullptr);
QWidget* windRow(Settings& settings, QWidget* parent = nullptr);

} // namespace kelvara::app
