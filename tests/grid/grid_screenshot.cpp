// Renders a grid with a three-row merged header, turned titles and a footer to a PNG, to look
// at how a person sees it:  grid_screenshot out.png
#include "GridFixture.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid.png");
    GridFixture f(40);
    f.grid->resize(980, 460);
    f.grid->SetRowHeight(2, 84);
    f.grid->FixedCellClick(GridFixture::cArea, 2);
    f.grid->show();
    f.plots.setRecNo(3);
    f.grid->SetCol(GridFixture::cArea);
    app.processEvents();
    return f.grid->grab().save(out) ? 0 : 1;
}
