#pragma once
// The program's look for its menus (the panel's "More", the tray menu): a rounded card in the window
// colour with a faint edge, roomy rows in the body font, the row under the pointer in the accent colour.
// The window is cut to its rounded shape, so the corners are round without a compositor too.

class QComboBox;
class QMenu;

namespace kelvara::app {

void giveMenuLook(QMenu& menu);

// A menu picker's open list grows to its widest entry (icon, text and the style's check column), so no
// entry is cut short. Call once the entries are in.
void letEntriesFit(QComboBox& picker);

} // namespace kelvara::app
