// The Linux front end's own pure parts: finding a command's program, naming
// keys for the input hook, and where the settings file lies.
#include "InputHook.h"
#include "QtShell.h"
#include "QtTestApp.h"
#include "SettingsLocation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file in `dir`, with or without the run bit.
void Place(const QTemporaryDir& dir, const QString& name, bool runnable) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    const QFile::Permissions read = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(file.setPermissions(runnable ? read | QFile::ExeOwner : read));
}

TEST(QtShell, ABareNameIsFoundBesideTheProgramFirstThenOnPath) {
    QTemporaryDir beside;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(beside.isValid() && elsewhere.isValid());
    Place(beside, "dormo-own-tool", true);
    Place(beside, "sh", true);
    Place(beside, "cat", false);
    const std::string onPath = QStandardPaths::findExecutable("cat").toStdString();
    ASSERT_FALSE(onPath.empty());
    const auto found = [](const QString& file, const QTemporaryDir& own) {
        return ProgramFor(file, own.path()).toStdString();
    };
    const auto in = [](const QTemporaryDir& dir, const QString& name) {
        return dir.filePath(name).toStdString();
    };

    EXPECT_EQ(found("dormo-own-tool", beside), in(beside, "dormo-own-tool"));
    EXPECT_EQ(found("sh", beside), in(beside, "sh"));
    EXPECT_EQ(found("cat", beside), onPath) << "a file that cannot run is passed";
    EXPECT_EQ(found("dormo-own-tool", elsewhere), "");
    EXPECT_EQ(found("cat", elsewhere), onPath);
    // A path is taken as it stands, wherever the program lies.
    EXPECT_EQ(found(beside.filePath("sh"), elsewhere), in(beside, "sh"));
    EXPECT_EQ(found(beside.filePath("cat"), elsewhere), "");
}

struct KeyCase {
    int qtKey;
    UserInput input;
};

// The keys the timer acts on, and a few others that must not be mistaken for
// them ('%', '&' and '(' share their numbers with the arrows elsewhere).
const KeyCase KeyCases[] = {
    {Qt::Key_Up, UserInput::StepUp},          {Qt::Key_Right, UserInput::StepUp},
    {Qt::Key_Down, UserInput::StepDown},      {Qt::Key_Left, UserInput::StepDown},
    {Qt::Key_Escape, UserInput::Escape},      {Qt::Key_A, UserInput::OtherKey},
    {Qt::Key_Percent, UserInput::OtherKey},   {Qt::Key_Ampersand, UserInput::OtherKey},
    {Qt::Key_ParenLeft, UserInput::OtherKey}, {Qt::Key_Return, UserInput::OtherKey},
};

TEST(InputHook, TurnsKeysIntoTheTimersInputs) {
    for (const KeyCase& c : KeyCases)
        EXPECT_EQ(InputForKey(c.qtKey), c.input) << "Qt key " << c.qtKey;
}

TEST(InputHook, AltAndF10AreSystemKeysTheWheelStepsByItsSign) {
    const QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    const QKeyEvent altUp(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    const QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(InputFor(up), UserInput::StepUp);
    EXPECT_EQ(InputFor(altUp), UserInput::SystemKey);
    EXPECT_EQ(InputFor(f10), UserInput::SystemKey);

    const auto wheel = [](int y) {
        return QWheelEvent(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, y), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    };
    // Away from the user steps up, by one step whatever the distance.
    EXPECT_EQ(InputFor(wheel(120)), UserInput::WheelUp);
    EXPECT_EQ(InputFor(wheel(960)), UserInput::WheelUp);
    EXPECT_EQ(InputFor(wheel(-120)), UserInput::WheelDown);
    EXPECT_FALSE(InputFor(wheel(0)).has_value()); // a horizontal turn

    const auto mouse = [](QEvent::Type type, Qt::MouseButton button) {
        return QMouseEvent(type, QPointF(1, 1), QPointF(1, 1), button, button, Qt::NoModifier);
    };
    EXPECT_EQ(InputFor(mouse(QEvent::MouseMove, Qt::NoButton)), UserInput::Pointer);
    EXPECT_EQ(InputFor(mouse(QEvent::MouseButtonPress, Qt::LeftButton)), UserInput::Pointer);
    EXPECT_EQ(InputFor(mouse(QEvent::MouseButtonDblClick, Qt::MiddleButton)), UserInput::Pointer);
    EXPECT_FALSE(InputFor(mouse(QEvent::MouseButtonPress, Qt::BackButton)).has_value());
}

// While the context menu is open its keys are the menu's, even where the
// window system leaves the keyboard focus on the timer's window (Wayland).
TEST(InputHook, KeysWhileAPopupMenuIsOpenAreNotTheTimers) {
    QtTestApp();
    std::vector<UserInput> seen;
    InputHook hook([&seen](UserInput input) { seen.push_back(input); });
    QWidget timer;
    timer.show();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QMenu menu;
    menu.addAction(QStringLiteral("Test Start Command 1"));
    menu.popup(QPoint(0, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    hook.eventFilter(timer.windowHandle(), &down);
    EXPECT_TRUE(seen.empty());
    menu.close();
    hook.eventFilter(timer.windowHandle(), &down);
    EXPECT_EQ(seen, std::vector<UserInput>{UserInput::StepDown});
}

TEST(SettingsLocation, ACopyBesideTheProgramWinsOverTheConfigDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string program = root + "/bin/dormo";
    std::filesystem::create_directories(root + "/bin");

    EXPECT_EQ(SettingsFilePath(program, root + "/config"), root + "/config/dormo/Dormo.INI");
    EXPECT_EQ(SettingsFilePath(program, root + "/config/"), root + "/config/dormo/Dormo.INI");

    std::ofstream(root + "/bin/Dormo.INI") << "[Timer]\n";
    EXPECT_EQ(SettingsFilePath(program, root + "/config"), root + "/bin/Dormo.INI");
}

} // namespace
