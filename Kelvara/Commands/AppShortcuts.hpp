#pragma once
// The program's two global shortcuts: "launchFirework" (Ctrl+Alt+Super+F) and "toggleKelvara"
// (Ctrl+Alt+Super+S). Each name gets its default stored once; the stored chord is grabbed and its
// key-up runs the handler. A chord that cannot be grabbed keeps a message for the settings page. An empty
// stored text is a shortcut the user cleared: nothing is grabbed for it.

#include "Platform/Defaults.hpp"
#include "Platform/GlobalShortcuts.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kelvara::app {

// Where the chords are kept, as chord text under the shortcut's name.
class ShortcutStore {
public:
    virtual ~ShortcutStore() = default;
    virtual std::optional<std::string> storedChord(const std::string& name) const = 0;
    virtual void storeChord(const std::string& name, const std::string& chordText) = 0;
};

// The chords in the user defaults, each under its shortcut's name.
class DefaultsShortcutStore final : public ShortcutStore {
public:
    explicit DefaultsShortcutStore(platform::Defaults& defaults)
        : defaults_(defaults)
    {
    }
    std::optional<std::string> storedChord(const std::string& name) const override
    {
        return defaults_.storedObject(name) ? defaults_.stringValue(name) : std::nullopt;
    }
    void storeChord(const std::string& name, const std::string& chordText) override
    {
        defaults_.setObject(name, chordText);
    }

private:
    platform::Defaults& defaults_;
};

class AppShortcuts : public QObject {
    Q_OBJECT
public:
    static constexpr const char* launchFirework = "launchFirework";
    static constexpr const char* toggleKelvara = "toggleKelvara";

    AppShortcuts(platform::GlobalShortcuts& shortcuts, ShortcutStore& store, QObject* parent = nullptr);
    ~AppShortcuts() override;

    struct Handlers {
        std::function<void()> launchFirework;
        std::function<void()> toggleKelvara;
    };
    void registerShortcuts(Handlers handlers);

    // "Ctrl+Alt+Super+S"; empty for an unknown name.
    QString displayText(const std::string& name) const;
    // Why the chord does not work; empty when it is grabbed.
    QString failure(const std::string& name) const;

    // The user recorded a new chord for `name`, or cleared it (none). A chord another program holds is
    // refused: the old chord stays grabbed and stored, and the returned message says why. Empty on success.
    QString record(const std::string& name, const std::optional<platform::KeyChord>& chord);

signals:
    void failuresChanged();
    // A recorded chord replaced or cleared the one shown for a name.
    void chordChanged(const std::string& name);

private:
    struct Entry {
        platform::KeyChord chord; // an empty key: cleared
        QString failure;
        std::function<void()> handler;
    };

    void released(const std::string& name);
    // Grabs the entry's chord (a cleared one releases it) and keeps the failure; true when it changed.
    bool grab(const std::string& name, Entry& entry);

    platform::GlobalShortcuts& shortcuts_;
    ShortcutStore& store_;
    std::map<std::string, Entry> entries_;
};

} // namespace kelvara::app
