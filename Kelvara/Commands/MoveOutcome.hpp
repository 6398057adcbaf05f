#pragma once
// The move into Applications as the welcome and the move window ask for it: the shell runs the move and
// calls back with its outcome.

#include <QString>

#include <functional>
#include <optional>

namespace kelvara::app {

// A move request's result: failed with a complete message for the user, or the copy in
// Applications is opening and this process is about to quit.
struct MoveOutcome {
    std::optional<QString> failure;

    bool opening() const { return !failure; }
    static MoveOutcome failed(QString message) { return { std::move(message) }; }
};

// Runs the move and calls back with its outcome on the main thread; the copy itself may run on a
// worker thread meanwhile.
using MoveCommand = std::function<void(std::function<void(MoveOutcome)>)>;

} // namespace kelvara::app
