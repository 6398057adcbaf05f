#pragma once
// The tree panel's content: one tree's size and height, its place at the Dock, its topper and its
// decorations, "Surprise me" and "Remove tree". It shows the model and sends every choice through the
// model's apply; it keeps no state of its own.

#include "Kelvara/Floating/TreePanelModel.hpp"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;

namespace kelvara::app {

class HeightSlider;

// A choice on the panel: an optional picture and label on a rounded face, tinted while selected.
class PanelChip final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Alignment { centred, leading };

    PanelChip(const QImage& picture, const QString& label, const QString& spokenName, Alignment alignment,
        QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    // Whether the picture is too pale to read on the chip by itself (the snowflake): it then sits on
    // a small ice-blue disc.
    bool backsPicture() const { return palePicture_; }
    static bool isPale(const QImage& picture);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { } // selection follows the model, never the click

private:
    QImage picture_;
    QString label_;
    bool showsNone_;
    bool palePicture_;
    Alignment alignment_;
};

class TreePanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 290;
    static constexpr double cornerRadius = 14;

    explicit TreePanelView(TreePanelModel& model, QWidget* parent = nullptr);

    // The chip pictures ("topper-star", "ornament-bell"): loaded ones are kept for the run, missing ones
    // asked for again the next time.
    static QImage chipPicture(const QString& name);
    // "135 pt": the height rounded, halves away from zero.
    static QString heightText(double height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showModel();
    void send(const TreePanelEdit& edit);

    TreePanelModel& model_;
    std::vector<std::pair<PanelChip*, ChristmasTree::Size>> sizeChips_;
    std::vector<std::pair<PanelChip*, std::optional<ChristmasTree::Topper>>> topperChips_;
    std::vector<std::pair<PanelChip*, ChristmasTree::Ornaments>> decorationChips_;
    PanelChip* onTop_ = nullptr;
    PanelChip* behind_ = nullptr;
    QWidget* dockSection_ = nullptr;
    HeightSlider* slider_ = nullptr;
    QLabel* heightLabel_ = nullptr;
};

} // namespace kelvara::app
