// Renders a grid with a three-row merged header, turned titles and a footer to a PNG, to look
// at how a person sees it:  grid_screenshot out.png [scrolled.png]
// The second picture shows a narrower grid scrolled sideways to its last column: the row-number
// column stays in place in the header, the data and the footer.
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
    if (!f.grid->grab().save(out)) return 1;
    if (argc < 3) return 0;
    f.grid->resize(560, 460);
    app.processEvents();
    f.grid->SetCol(GridFixture::cNote);
    app.processEvents();
    return f.grid->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
