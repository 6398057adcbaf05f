#include "Engine/Core/EngineInfo.hpp"

namespace kelvara {

// version is a literal, so its data is null-terminated.
const char* engineVersion()
{
    return EngineInfo::version.data();
}

} // namespace kelvara
