/*
 * Binds named key chords to handlers and keeps the store, the grabbed chords and the failure texts
 * in step. registerShortcuts fills entries_ from the store and grabs each chord, record swaps a
 * chord at run time, and a key release comes back through released, which looks the name up in the
 * same map. Both binding paths go through grab, which reports whether the failure text changed so
 * that failuresChanged is emitted only then.
 */
#include "Kelvara/Commands/AppShortcuts.hpp"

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
    // The release handler captures this, so it is taken away before the names are unbound and the
    // entries go.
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
        // No stored value means the name is new and gets its default; an empty one means cleared
        // and yields a chord without a key.
        const std::optional<std::string> stored = store_.storedChord(row.name);
        if (!stored)
            store_.storeChord(row.name, platform::chordText(fallback));
        // A stored chord that cannot be read falls back to the default and is left as it is.
        const std::optional<platform::KeyChord> chord = !stored ? fallback
            : stored->empty()                                   ? platform::KeyChord {}
                                                                : platform::chordFromText(*stored);
        Entry& entry = entries_[row.name];
        entry.chord = chord.value_or(fallback);
        entry.handler = std::move(row.handler);
        // grab stands left of the || so that it runs for every row; the other way round, a change
        // in the first row would skip grabbing the second.
        failuresChangedNow = grab(row.name, entry) || failuresChangedNow;
    }
    if (failuresChangedNow)
        emit failuresChanged();
}

bool AppShortcuts::grab(const std::string& name, Entry& entry)
{
    QString failure;
    if (entry.chord.key.empty()) {
        shortcuts_.unbind(name);
    } else {
        const platform::GrabResult result = shortcuts_.bind(name, entry.chord);
        failure = QString::fromStdString(result.message);
        if (!result.ok())
            qCWarning(logShortcuts) << name.c_str() << ":" << failure;
    }
    const bool changed = failure != entry.failure;
    entry.failure = failure;
    return changed;
}

// The new chord is tried before anything is stored. If grab leaves a failure, the old chord is
// bound again and the store is untouched; that second grab can itself fail, so its text is
// compared with the one from before the call.
QString AppShortcuts::record(const std::string& name, const std::optional<platform::KeyChord>& chord)
{
    Entry& entry = entries_[name];
    const platform::KeyChord old = entry.chord;
    const QString oldFailure = entry.failure;
    entry.chord = chord.value_or(platform::KeyChord {});
    grab(name, entry);
    if (!entry.failure.isEmpty()) {
        // Refused: the working chord comes back rather than leaving the name unbound.
        const QString refusal = entry.failure;
        entry.chord = old;
        grab(name, entry);
        if (entry.failure != oldFailure)
            emit failuresChanged();
        return refusal;
    }
    // A cleared chord is stored as empty text, not removed, or the next registerShortcuts would
    // bring the default back.
    store_.storeChord(name, entry.chord.key.empty() ? std::string() : platform::chordText(entry.chord));
    // The failure is empty by now, so it changed only if there was one before.
    if (!oldFailure.isEmpty())
        emit failuresChanged();
    if (!(old == entry.chord))
        emit chordChanged(name);
    return {};
}

QString AppShortcuts::displayText(const std::string& name) const
{
    const auto found = entries_.find(name);
    if (found == entries_.end() || found->second.chord.key.empty())
        return {};
    return QString::fromStdString(platform::chordText(found->second.chord));
}

QString AppShortcuts::failure(const std::string& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? QString() : found->second.failure;
}

void AppShortcuts::released(const std::string& name)
{
    const auto found = entries_.find(name);
    // record can create an entry for a name that was never registered, and such an entry has no
    // handler.
    if (found != entries_.end() && found->second.handler)
        found->second.handler();
}

} // namespace kelvara::app
