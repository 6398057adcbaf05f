/*
 * Plays an asynchronous read in steps: startRead opens a ticket, an answer call closes it and
 * stores the result, and takeAnswer collects it.
 */
#include "Platform/Fakes/FakeWindowServer.hpp"

namespace kelvara::platform {

bool FakeWindowServer::startRead(const DesktopReadRequest& request, double now)
{
    if (!reads_.start(now))
        return false;
    // An answer nobody collected is dropped once a new read starts.
    ready_.reset();
    requests.push_back(request);
    return true;
}

std::optional<DesktopAnswer> FakeWindowServer::takeAnswer()
{
    std::optional<DesktopAnswer> out;
    // The swap empties ready_, so an answer is handed out once.
    out.swap(ready_);
    return out;
}

void FakeWindowServer::answer(const std::string& error)
{
    answerTicket(reads_.currentTicket(), error);
}

void FakeWindowServer::answerTicket(std::uint64_t ticket, const std::string& error)
{
    if (!reads_.finish(ticket))
        return;
    DesktopAnswer answer;
    if (error.empty()) {
        answer.reading = reading;
        answer.reading->workspacesAsked = requests.back().askWorkspaces;
        // Unasked workspace facts are withheld even if the test filled them in.
        if (!answer.reading->workspacesAsked)
            answer.reading->fullScreenByMonitor.reset();
    } else {
        answer.error = error;
    }
    ready_ = std::move(answer);
}

} // namespace kelvara::platform
