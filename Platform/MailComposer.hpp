#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara::platform {

// A new message for the user to finish and send in their own mail program.
struct MailDraft {
    std::vector<std::string> recipients; // checked addresses
    std::string subject;
    std::string body;
    std::string attachment; // an absolute file path; empty for none

    bool operator==(const MailDraft&) const = default;
};

// The ways a draft reaches the mail program, in the order they are tried.
enum class MailRoute {
    portal, // the desktop portal's e-mail service, the file passed as a descriptor
    mailCommand, // xdg-email with the file attached
};

// The desktop's mail program.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Whether the route opened the draft; runs once on the caller's thread, possibly before compose returns.
    using Done = std::function<void(bool opened)>;
    virtual void compose(MailRoute route, const MailDraft& draft, Done done) = 0;
    // Opens a mailto: link with the desktop's handler; false when nothing took it.
    virtual bool openLink(const std::string& url) = 0;
};

} // namespace kelvara::platform
