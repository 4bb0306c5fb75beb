#pragma once

#include <QString>

#include <span>
#include <vector>

class QGridLayout;
class QLineEdit;
class QWidget;

// A line of a record's card: a label with its field's box and, where given, a second pair
// beside it; a pair alone spans the line when it is wide.
struct CardLine {
    const char* label;
    const char* field;
    const char* label2 = nullptr;
    const char* field2 = nullptr;
    bool wide = false;
};

// A field's read-only box on a card.
struct CardBox {
    QString field;
    QLineEdit* box;
};

// Lays a card's lines out on page, one line per row: label, box, label, box, the boxes a text
// line high and close together, so that a card of thirty lines fits a screen 768 pixels high
// with every value readable. Each box is named boxPrefix and its field's name. Returns the boxes
// in the order of the lines.
std::vector<CardBox> LayOutCard(QWidget* card, QGridLayout* page, std::span<const CardLine> lines,
                                const QString& boxPrefix);
