#pragma once

#include <functional>
#include <string>

namespace kelvara::platform {

// The desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Whether a file-manager window came up with the file selected; runs once on the caller's thread,
    // possibly before showItem returns.
    using Done = std::function<void(bool shown)>;
    virtual void showItem(const std::string& path, Done done) = 0;
    // Opens the folder with the desktop's handler; false when nothing took it.
    virtual bool openFolder(const std::string& path) = 0;
};

} // namespace kelvara::platform
