// The one QApplication of the front end's test program, made on first use and
// kept until the program ends: widgets and pixmaps need it.
#pragma once

#include <QApplication>

inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "dormo_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
