#pragma once
// The session's open-at-login facility for this program.

#include <string>

namespace kelvara::platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// Empty `error` means the request succeeded; otherwise it is a sentence for the user.
struct LoginItemResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() const = 0;
    virtual LoginItemResult registerItem() = 0;
    virtual LoginItemResult unregisterItem() = 0;
};

} // namespace kelvara::platform
