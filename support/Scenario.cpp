#include "support/Scenario.hpp"

namespace kelvara::scenario {

int placeholder() { return 0; }

} // namespace kelvara::scenario
