/*
 * Binds a global key chord to each command in a small table and runs that command's handler when
 * its release is reported. registerShortcuts settles the chords and fills entries_, which the text
 * lookups and released() then search by name; before that call they find nothing. Failure texts
 * are kept per entry, and a change in them is announced by signal.
 */
#include "Kelvara/Shell/AppShortcuts.hpp"

#include <QLoggingCategory>

namespace kelvara::app {

namespace {

Q_LOGGING_CATEGORY(logShortcuts, "kelvara.shortcuts")

constexpr std::uint8_t defaultModifiers
    = platform::modifierControl | platform::modifierAlt | platform::modifierSuper;

} // namespace

AppShortcuts::AppShortcuts(platform::GlobalShortcuts& shortcuts, ShortcutStore& store, QObject* parent)
    : QObject(parent)
    , shortcuts_(shortcuts)
    , store_(store)
{
    shortcuts_.setReleaseHandler([this](const std::string& name) { released(name); });
}

AppShortcuts::~AppShortcuts()
{
    // The handler captures this, so it is replaced before the names are unbound and the object
    // goes.
    shortcuts_.setReleaseHandler({});
    for (const auto& entry : entries_)
        shortcuts_.unbind(entry.first);
}

void AppShortcuts::registerShortcuts(Handlers handlers)
{
    const struct {
        const char* name;
        const char* defaultKey;
        std::function<void()>& handler;
    } table[] = {
        { launchFirework, "F", handlers.launchFirework },
        { toggleKelvara, "S", handlers.toggleKelvara },
    };
    bool failuresChangedNow = false;
    for (const auto& row : table) {
        const platform::KeyChord fallback { defaultModifiers, row.defaultKey };
        const std::optional<std::string> stored = store_.storedChord(row.name);
        if (!stored)
            store_.storeChord(row.name, platform::chordText(fallback));
        // A stored chord that cannot be read falls back to the default and is left as it is.
        const std::optional<platform::KeyChord> chord = stored ? platform::chordFromText(*stored) : fallback;
        // A second call finds the entry of the first, so the failure compared below is the one
        // from the last bind.
        Entry& entry = entries_[row.name];
        entry.chord = chord.value_or(fallback);
        entry.handler = std::move(row.handler);
        const platform::GrabResult result = shortcuts_.bind(row.name, entry.chord);
        const QString failure = QString::fromStdString(result.message);
        if (!result.ok())
            qCWarning(logShortcuts) << row.name << ":" << failure;
        // Compared before it is overwritten: the same failure text twice running does not count as
        // a change.
        failuresChangedNow = failuresChangedNow || failure != entry.failure;
        entry.failure = failure;
    }
    // Sent after the loop, so a listener that reads failure() sees every row up to date.
    if (failuresChangedNow)
        emit failuresChanged();
}

// Gives the chord that was asked for, even when its bind failed; an unknown name gives an empty
// string.
QString AppShortcuts::displayText(const std::string& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? QString()
                                   : QString::fromStdString(platform::chordText(found->second.chord));
}

QString AppShortcuts::failure(const std::string& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? QString() : found->second.failure;
}

void AppShortcuts::released(const std::string& name)
{
    const auto found = entries_.find(name);
    if (found != entries_.end() && found->second.handler)
        found->second.handler();
}

} // namespace kelvara::app
