#pragma once
// Records what it was asked to show; answers as told.

#include "Platform/FileManager.hpp"

#include <vector>

namespace kelvara::platform {

class FakeFileManager final : public FileManager {
public:
    std::vector<std::string> shownItems;
    std::vector<std::string> openedFolders;
    bool showsItems = true;
    bool opensFolders = true;

    void showItem(const std::string& path, Done done) override
    {
        shownItems.push_back(path);
        done(showsItems);
    }
    bool openFolder(const std::string& path) override
    {
        openedFolders.push_back(path);
        return opensFolders;
    }
};

} // namespace kelvara::platform
