// The big number's QLabel: it takes the keyboard focus, so that a screen
// reader follows its changes, yet draws its one line as a label without focus
// does. Qt gives a focusable label a text document, which sets the line lower
// and draws nothing once the font is taller than the label.
#pragma once

#include <QLabel>

class NumberLabel final : public QLabel {
public:
    NumberLabel(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
