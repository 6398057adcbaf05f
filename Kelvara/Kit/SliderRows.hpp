#pragma once
// The two slider rows. SettingsSlider: a settings page's row, the label beside a low symbol, the slider
// (at least 150 px), a high symbol and the value text in a 52 px column. SliderRow: the tray panel's
// compact row, a RowLabel and the value text above a small slider.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kelvara::app {

class DoubleSlider;
class SettingLabel;

using ValueFormat = std::function<QString(double)>;

struct SliderSymbols {
    QString low;
    QString high;
    bool growing = false; // the high end's symbol is drawn bigger than the low end's
};

class SettingsSlider final : public QWidget {
    Q_OBJECT
public:
    SettingsSlider(SettingLabel* label, double low, double high, const SliderSymbols& symbols,
        ValueFormat format, QWidget* parent = nullptr);

    DoubleSlider& slider() { return *slider_; }
    QLabel& valueLabel() { return *value_; }
    QLabel& lowSymbol() { return *lowSymbol_; }
    QLabel& highSymbol() { return *highSymbol_; }

private:
    DoubleSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* lowSymbol_ = nullptr;
    QLabel* highSymbol_ = nullptr;
};

class SliderRow final : public QWidget {
    Q_OBJECT
public:
    SliderRow(const QString& icon, const QString& title, double low, double high, ValueFormat format,
        QWidget* parent = nullptr);

    DoubleSlider& slider() { return *slider_; }
    QLabel& valueLabel() { return *value_; }

private:
    DoubleSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
};

} // namespace kelvara::app
