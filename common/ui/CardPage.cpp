/*
 * Builds a record's card as a four-column grid of labels and read-only boxes. The boxes start out
 * empty; the returned list pairs each with its field's name, without boxPrefix.
 */
#include "common/ui/CardPage.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

std::vector<CardBox> LayOutCard(QWidget* card, QGridLayout* page, std::span<const CardLine> lines,
                                const QString& boxPrefix) {
    // Only the two box columns stretch, sharing the spare width equally; the labels keep their own
    // width.
    page->setColumnStretch(1, 1);
    page->setColumnStretch(3, 1);
    page->setVerticalSpacing(1);
    // A text line and the frame around it, whatever the font.
    const int boxHeight = std::max(21, card->fontMetrics().height() + 6);
    std::vector<CardBox> boxes;
    auto addPair = [&](int row, int column, const char* label, const char* field, int span) {
        auto* box = new QLineEdit(card);
        box->setFixedHeight(boxHeight);
        box->setReadOnly(true);
        box->setObjectName(boxPrefix + QString::fromLatin1(field));
        page->addWidget(new QLabel(QString::fromUtf8(label), card), row, column);
        page->addWidget(box, row, column + 1, 1, span);
        boxes.push_back({QString::fromLatin1(field), box});
    };
    int row = 0;
    for (const CardLine& line : lines) {
        // A wide box covers columns 1 to 3, where a second pair would stand, so a wide line must
        // leave field2 null.
        addPair(row, 0, line.label, line.field, line.wide ? 3 : 1);
        if (line.field2) addPair(row, 2, line.label2, line.field2, 1);
        ++row;
    }
    return boxes;
}
