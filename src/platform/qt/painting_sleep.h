// A blocking sleep that keeps the program's windows on the screen.
//
// The windows' pauses (a busy animation, a blink, the pause after a
// collection) block the GUI thread by design: no timer, posted event or input
// of the program may run in them. A window that is uncovered meanwhile would
// stay blank for the whole pause, though, and look hung. This sleep runs no
// event of the program; every few milliseconds it paints the widgets that
// asked for a repaint and puts every shown window's last painted image back
// on the screen, so an uncovered part is whole again at once.
#pragma once

namespace orvex {

// Returns after ms milliseconds (at once for 0 or less).
void PaintingSleep(int ms);

}  // namespace orvex
