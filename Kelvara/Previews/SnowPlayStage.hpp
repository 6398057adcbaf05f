#pragma once
// The picture at the top of the Snow Play page: live snow over a drift, with the companions the
// settings call for (Santa's sleigh team, the bells, one to three snowmen, the tree and the fox), a
// caption and a one-line summary. A change of a switch springs the matching character in or out.
// One accessibility element whose name reads the summary. With reduced motion the characters cross-fade
// in 0.2 s instead of springing, and the sleigh does not bob.

#include "Kelvara/Previews/StageModel.hpp"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>

namespace kelvara::platform {
class MotionPreference;
}

namespace kelvara::app {

class LivePreview;
class PreviewBackgrounds;
class Settings;

class SnowPlayStage final : public QWidget {
    Q_OBJECT
public:
    // Whether today is in Santa's season; the default reads the clock and the user's calendar.
    using SeasonSource = std::function<bool()>;

    explicit SnowPlayStage(Settings& settings, QWidget* parent = nullptr, PreviewBackgrounds* store = nullptr,
        const platform::MotionPreference* motion = nullptr);
    ~SnowPlayStage() override;

    void setSeasonSource(SeasonSource source);
    const StageFacts& facts() const { return facts_; }
    // The layers standing now (leaving ones excluded), back to front.
    std::vector<StageLayer> layers() const;
    LivePreview& preview() { return *preview_; }
    // Ends every running spring at once (tests, screenshots).
    void settle();
    bool bobbing() const { return bob_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Slot {
        StageLayer layer;
        double presence = 0; // 0 gone … 1 standing (a spring overshoots a little)
        bool wanted = false;
        QVariantAnimation* spring = nullptr;
    };

    void refresh(bool animate);
    bool reducesMotion() const;
    void paintLayer(QPainter& painter, const Slot& slot);
    // The corners outside the rounded stage, its edge and the caption, over a clear picture.
    QImage chrome() const;
    void paintCaption(QPainter& painter) const;

    // What changes only with the size, the palette, the facts or the drift's frame, painted once
    // and copied each frame.
    struct Still {
        QImage shade; // one pixel wide, stretched across
        QImage chrome;
        QImage drift;
        QRectF driftFrame;
    };

    Settings& settings_;
    const platform::MotionPreference* motion_;
    LivePreview* preview_;
    SeasonSource season_;
    StageFacts facts_;
    std::map<StagePart, Slot> slots_;
    QVariantAnimation bob_;
    Still still_;
};

} // namespace kelvara::app
