// The program's own icon, drawn from the SVG built into the program, for the
// window system to show on its windows (title bars, task switchers). Made
// once at start-up by main() and handed to the application object.
#pragma once

#include <QIcon>

// The icon at the sizes window systems ask for; empty if the drawing is
// missing or unreadable.
QIcon AppIcon();
