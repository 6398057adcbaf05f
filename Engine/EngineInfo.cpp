/*
 * Returns a string literal, valid for the program's whole run.
 */
#include "Engine/EngineInfo.hpp"

namespace kelvara {

const char* engineVersion() { return "0.1.0"; }

} // namespace kelvara
