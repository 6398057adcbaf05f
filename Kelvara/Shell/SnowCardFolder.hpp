#pragma once
// The temporary folder that shared snow cards are written to: "Kelvara Snow Cards" in the system's
// temporary folder. Nothing in it outlives the run.

#include <QString>

namespace kelvara::app {

QString snowCardTempFolder();
// Removes the folder with everything in it; a failure is ignored.
void clearSnowCardTempFolder();

} // namespace kelvara::app
