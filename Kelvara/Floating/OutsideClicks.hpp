#pragma once
// Closes a floating panel on a press anywhere but on the panel: presses in other programs and on the bare
// desktop come from the click monitor (raw presses, which leave out this program's own windows), presses
// on this program's windows (the snow overlay, the tray panel) from an application event filter, which
// lets them through. Escape on the panel closes it too, unless an input method is composing there.

#include "Platform/ClickMonitor.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvara::app {

class OutsideClicks final : public QObject {
    Q_OBJECT
public:
    // `monitor` may be null (no raw presses: the event filter, Escape and the panel's own ways remain).
    // `close` runs at most once, outside the event that caused it.
    OutsideClicks(platform::ClickMonitor* monitor, QWidget& panel, std::function<void()> close);
    ~OutsideClicks() override;

    bool composing() const { return composing_; }
    // While `held` answers true, presses and Escape pass without closing (and without using up `close`).
    void holdWhile(std::function<bool()> held) { held_ = std::move(held); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPanel(QObject* object) const;
    void closeLater();

    platform::ClickMonitor* monitor_;
    QPointer<QWidget> panel_;
    std::function<void()> close_;
    std::function<bool()> held_;
    bool composing_ = false;
};

} // namespace kelvara::app
