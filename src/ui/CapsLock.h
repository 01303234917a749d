#pragma once

namespace ortelan::ui {

// Switches Caps Lock on where the display lets a program do it (X11 through XKB);
// elsewhere nothing happens. Never switches it off.
void switchCapsLockOn();

}  // namespace ortelan::ui
