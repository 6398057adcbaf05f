/*
 * Finds the resource folder and reads whole files beneath it. read() takes the folder from
 * folder(), which searches on its first call and keeps the answer, and passes it to readFrom(),
 * which checks the path before opening anything. A failed search gives an empty string, which
 * readFrom() turns into none.
 */
#include "Engine/Core/EngineResources.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kelvara::EngineResources {
namespace {

namespace fs = std::filesystem;

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string findFolder()
{
    if (const char* fromEnvironment = std::getenv(environmentVariable); fromEnvironment && *fromEnvironment) {
        // A value that does not name a folder falls through to the installed location.
        if (isFolder(fromEnvironment))
            return fromEnvironment;
    }
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // /opt/k/bin/app leads to /opt/k/share/kelvara/engine.
    const fs::path installed = executable.parent_path().parent_path() / "share" / "kelvara" / "engine";
    return isFolder(installed) ? installed.string() : std::string();
}

} // namespace

const std::string& folder()
{
    // Later changes to the environment have no effect, even after an empty result.
    static const std::string found = findFolder();
    return found;
}

std::optional<std::string> read(const std::string& relativePath)
{
    return readFrom(folder(), relativePath);
}

std::optional<std::string> readFrom(const std::string& folderPath, const std::string& relativePath)
{
    if (folderPath.empty() || relativePath.empty())
        return std::nullopt;
    const fs::path relative(relativePath);
    if (relative.is_absolute())
        return std::nullopt;
    // Refuses any ".." piece, even in "a/../b", which would stay inside.
    for (const fs::path& piece : relative) {
        if (piece == "..")
            return std::nullopt;
    }
    const fs::path path = fs::path(folderPath) / relative;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    // An empty file sets failbit on `contents`, not on `file`, so it is returned as an empty
    // string.
    if (file.bad())
        return std::nullopt;
    return std::move(contents).str();
}

} // namespace kelvara::EngineResources
