#pragma once
// The snow-card panel's reach on this desktop: the private card folder, the mail program, the file
// manager and the videos folder.

#include "Kelvara/Floating/SnowCardController.hpp"

namespace kelvara::app {

// The real outlets; the mail composer and file manager speak over the session bus and live for the run.
SnowCardController::Outlets snowCardOutlets();

} // namespace kelvara::app
