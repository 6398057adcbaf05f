#pragma once

namespace kelvara::scenario {

// Placeholder until the world exists.
int placeholder();

} // namespace kelvara::scenario
