#include "QtDialogs.h"

#include "form/TForm1Definition.h"

#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

// A message box that centres itself over its owner, or on its screen, once it
// knows its final size: the dialog's own placement guesses a frame size and
// lands the box off centre.
class CentredMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QRect area =
            parentWidget() != nullptr ? parentWidget()->geometry() : screen()->geometry();
        setGeometry(QRect(area.x() + (area.width() - width()) / 2,
                          area.y() + (area.height() - height()) / 2, width(), height()));
    }
};

} // namespace

void QtDialogs::ShowMessage(const std::u16string& text) {
    Run(QMessageBox::NoIcon, QString::fromStdU16String(text));
}

void QtDialogs::ShowError(const std::string& text) {
    Run(QMessageBox::Critical, QString::fromStdString(text));
}

void QtDialogs::DismissOpen() {
    // Each box leaves the list itself when its exec() returns.
    const std::vector<QMessageBox*> boxes = open_;
    for (QMessageBox* box : boxes)
        box->done(QMessageBox::Ok);
}

void QtDialogs::Run(QMessageBox::Icon icon, const QString& text) {
    // Tied to the shown timer window: stacked over it and centred on it.
    // Hidden (start-up, countdown), there is nothing to cover: the screen's
    // centre. A title and a close button only, no minimise or maximise.
    QWidget* owner = owner_ != nullptr && owner_->isVisible() ? owner_ : nullptr;
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
    CentredMessageBox box(icon,
                          QString::fromUtf8(TForm1Definition::ApplicationTitle.data(),
                                            TForm1Definition::ApplicationTitle.size()),
                          text, QMessageBox::Ok, owner);
    // Texts carry values from the settings file: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Set last: the box's constructor and setters put in flags of their own.
    box.setWindowFlags(flags);
    open_.push_back(&box);
    box.exec();
    open_.erase(std::find(open_.begin(), open_.end(), &box));
}
