#pragma once

#include <QObject>

namespace kelvara::platform {
class ModifierKeys;
}

namespace kelvara::app {

// Whether the Option (Alt) key is held, read from the keyboard when created and whenever refreshed; the
// panel refreshes it as it opens to decide whether to reveal its debug section. No key monitor is kept.
class OptionKeyWatcher final : public QObject {
    Q_OBJECT
public:
    explicit OptionKeyWatcher(platform::ModifierKeys& keys, QObject* parent = nullptr);

    bool isOptionDown() const { return optionDown_; }
    void refresh();

signals:
    void isOptionDownChanged();

private:
    platform::ModifierKeys& keys_;
    bool optionDown_ = false;
};

} // namespace kelvara::app
