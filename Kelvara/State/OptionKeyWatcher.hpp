#pragma once

#include <QObject>

namespace kelvara::platform {
class ModifierKeys;
}

namespace kelvara::app {

// Whether the Option (Alt) key or Shift is held, read from the keyboard when created and whenever
// refreshed; the panel refreshes it as it opens to decide whether to reveal its debug section. Shift
// counts too because many window managers take Alt with a click for themselves. No key monitor is kept.
class OptionKeyWatcher final : public QObject {
    Q_OBJECT
public:
    explicit OptionKeyWatcher(platform::ModifierKeys& keys, QObject* parent = nullptr);

    bool isHeld() const { return held_; }
    void refresh();

signals:
    void heldChanged();

private:
    static bool held(platform::ModifierKeys& keys);

    platform::ModifierKeys& keys_;
    bool held_ = false;
};

} // namespace kelvara::app
