// Whether the window system shows a window's translucent pixels blended with
// what lies beneath: always on Wayland, and on X11 while a compositing
// manager runs. The timer window asks once, when it is made, to choose
// between drawing its own antialiased outline and the 1-bit mask.
#pragma once

bool TranslucencyShown();
