#pragma once

#include <set>
#include <string>

namespace kelvara::platform {

// Messages for the person at the desk: what the program cannot do for them and why. A tray program's
// log is read by no one, so these go where the desktop shows messages. Each kind is shown once a run.
class UserNotices {
public:
    virtual ~UserNotices() = default;

    // Shows the message unless one of this kind was shown already in this run; true when shown now.
    // With nowhere to show it, the kind stays untold and a later call tries again.
    bool tell(const std::string& kind, const std::string& title, const std::string& body)
    {
        if (told_.count(kind) != 0)
            return false;
        if (!show(title, body))
            return false;
        told_.insert(kind);
        return true;
    }

protected:
    // False when there was nowhere to show it.
    virtual bool show(const std::string& title, const std::string& body) = 0;

private:
    std::set<std::string> told_;
};

} // namespace kelvara::platform
