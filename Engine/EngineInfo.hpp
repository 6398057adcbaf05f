#pragma once

namespace kelvara {

// The model's version, for logs and the saved files' writers.
const char* engineVersion();

} // namespace kelvara
