// The message boxes: whose they are, where they open, what they offer.
#include "QtDialogs.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Opens a message through the dialogs and looks at the box while it is open.
void WhileOpen(QtDialogs& dialogs, const std::function<void(QMessageBox&)>& look) {
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            look(*box);
            looked = true;
        }
        dialogs.DismissOpen();
    });
    dialogs.ShowMessage(u"Ошибка!");
    EXPECT_TRUE(looked);
}

TEST(QtDialogs, ABoxBelongsToTheShownTimerWindowAndIsCentredOverIt) {
    QtTestApp();
    QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    owner.setGeometry(100, 80, 392, 166);
    QtDialogs dialogs;
    dialogs.SetOwner(owner);

    owner.show();
    WhileOpen(dialogs, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), &owner);
        EXPECT_EQ(box.geometry().center(), owner.geometry().center());
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
        const Qt::WindowFlags flags = box.windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    });

    // Hidden, the timer window has nothing to cover: the screen's centre.
    owner.hide();
    WhileOpen(dialogs, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), nullptr);
        EXPECT_EQ(box.geometry().center(), box.screen()->geometry().center());
    });
}

} // namespace
