#pragma once

#include <functional>
#include <optional>
#include <string>

// The model's resource folder: the one place where the model finds and reads its own files.
// It is the folder named by the environment variable KELVARA_ENGINE_RESOURCES when that is set,
// else <prefix>/share/kelvara/engine beside the running executable's <prefix>/bin (or any other
// folder one level below the prefix). The lookup is made once per process.
namespace kelvara::EngineResources {

inline constexpr const char* environmentVariable = "KELVARA_ENGINE_RESOURCES";

// Reads one file of the folder by its path relative to it ("santa/letters.json"); none when there is
// no folder, no such file, or it cannot be read.
using Reader = std::function<std::optional<std::string>(const std::string& relativePath)>;

// The folder found for this process, empty when there is none.
const std::string& folder();

// Reads from `folder()`.
std::optional<std::string> read(const std::string& relativePath);

// Reads from the given folder; refuses paths that leave it.
std::optional<std::string> readFrom(const std::string& folder, const std::string& relativePath);

} // namespace kelvara::EngineResources
