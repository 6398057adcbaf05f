#pragma once
// Programs started with QProcess, and the freedesktop Trash through Qt (the home trash under
// $XDG_DATA_HOME/Trash, with its .trashinfo record).

#include "Platform/ProcessLauncher.hpp"
#include "Platform/Trash.hpp"

namespace kelvara::platform {

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override;
    long long processId() const override;
};

class FreedesktopTrash final : public Trash {
public:
    bool moveToTrash(const std::string& path) override;
};

} // namespace kelvara::platform
