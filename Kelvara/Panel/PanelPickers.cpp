/*
 * Builds two labelled rows of segments, each tied to the settings both ways. A click turns the
 * segment's index into a preset and writes its values; a follower registered with followSettings
 * reads the settings back, finds the matching preset and selects its segment. The segments, the
 * preset lists and the enum values must therefore keep one order. Both builders end in pickerRow,
 * which puts the picker under its label.
 */
#include "Kelvara/Panel/PanelPickers.hpp"

#include "Engine/Rules/QuickPresets.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara::app {

namespace {

using QuickPresets::SnowLevel;
using QuickPresets::Wind;

// The enum's own number is the segment index, so its values must count from 0 in the segments'
// order. An absent preset stays absent, which leaves no segment selected.
template <typename Preset> std::optional<int> indexOf(std::optional<Preset> preset)
{
    if (!preset)
        return std::nullopt;
    return static_cast<int>(*preset);
}

QWidget* pickerRow(const QString& symbol, const QString& title, SegmentedControl* picker, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(new RowLabel(symbol, title, row));
    // The small control size: the segments in the callout font.
    for (int index = 0; index < picker->count(); ++index)
        picker->segment(index).setFont(textFont(TextStyle::callout));
    // The builders create the picker without a parent; from here the row owns it.
    picker->setParent(row);
    stack->addWidget(picker);
    return row;
}

} // namespace

QWidget* snowLevelRow(Settings& settings, QWidget* parent)
{
    auto* picker = new SegmentedControl({ QStringLiteral("Light"), QStringLiteral("Snow"),
        QStringLiteral("Heavy"), QStringLiteral("Blizzard") });
    picker->setObjectName(QStringLiteral("snowLevel"));
    QObject::connect(picker, &SegmentedControl::activated, picker, [&settings](int index) {
        const auto chosen
            = QuickPresets::settings(QuickPresets::allSnowLevels.at(static_cast<std::size_t>(index)));
        // All three are written on each click, so a flag left by the last choice cannot linger
        // beside the new amount.
        settings.setAmount(chosen.amount);
        settings.setHeavySnow(chosen.heavySnow);
        settings.setBlizzard(chosen.blizzard);
    });
    followSettings(*picker, settings, { SettingKey::amount, SettingKey::heavySnow, SettingKey::blizzard },
        [picker, &settings] {
            picker->setSelected(indexOf(
                QuickPresets::currentLevel(settings.heavySnow(), settings.blizzard(), settings.amount())));
        });
    return pickerRow(QStringLiteral("cloud.snow"), QStringLiteral("Snow level"), picker, parent);
}

QWidget* windRow(Settings& settings, QWidget* parent)
{
    auto* picker = new SegmentedControl({ QStringLiteral("None"), QStringLiteral("Gentle"),
        QStringLiteral("\u2190 Strong"), QStringLiteral("Strong \u2192") });
    picker->setObjectName(QStringLiteral("wind"));
    picker->setAccessibleName(QStringLiteral("Wind"));
    QObject::connect(picker, &SegmentedControl::activated, picker, [&settings](int index) {
        // Index 2, the left arrow, takes the third entry of allWinds.
        settings.setWind(QuickPresets::windValue(QuickPresets::allWinds.at(static_cast<std::size_t>(index))));
    });
    followSettings(*picker, settings, { SettingKey::wind },
        [picker, &settings] { picker->setSelected(indexOf(QuickPresets::currentWind(settings.wind()))); });
    return pickerRow(QStringLiteral("wind"), QStringLiteral("Wind"), picker, parent);
}

} // namespace kelvara::app
