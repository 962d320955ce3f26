// The two message dialogs as QMessageBox, titled "Dormo", modal for the whole
// application. While the timer window is shown a box belongs to it (transient
// for it, centred over it), so the window manager keeps the box above that
// always-on-top window. Keeps a list of the boxes that are open so that
// closing the program can dismiss them; a box opened after that still waits
// for the user. Owned by the front end.
#pragma once

#include "services/Dialogs.h"

#include <QMessageBox>
#include <QString>

#include <vector>

class QtDialogs final : public Dialogs {
public:
    void ShowMessage(const std::u16string& text) override;
    void ShowError(const std::string& text) override;

    // The timer window that boxes belong to while it is shown; it outlives
    // every box.
    void SetOwner(QWidget& owner) { owner_ = &owner; }

    // Dismisses every box open at this moment.
    void DismissOpen();

private:
    void Run(QMessageBox::Icon icon, const QString& text);

    QWidget* owner_ = nullptr;
    std::vector<QMessageBox*> open_;
};
