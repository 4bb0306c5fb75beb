/*
 * Lists the region tree's nodes with their codes in a fixed-size dialog and writes the rows to a
 * text file. Each show refills the table from the tree window's code list and nodes, and saving
 * reads the table back, so the file matches what is on screen even if the tree was rebuilt
 * meanwhile. The suggested file name, by contrast, is taken from the tree at the moment of saving.
 */
#include "common/kladr/formKLADRs.h"

#include "common/core/Cp1251.h"
#include "common/core/FileNames.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmKLADRs* frmKLADRs = nullptr;

TfrmKLADRs::TfrmKLADRs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKLADRs"));
    setWindowTitle(QStringLiteral("Кладеры адресных объектов"));

    vle = new QTableWidget(0, 2, this);
    vle->setObjectName(QStringLiteral("vle"));
    vle->setHorizontalHeaderLabels({QStringLiteral("Регион/Район/Город"), QStringLiteral("Кладр")});
    vle->setColumnWidth(0, 196);
    vle->setColumnWidth(1, 159);
    vle->verticalHeader()->hide();
    vle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vle->setEditTriggers(QAbstractItemView::NoEditTriggers); // the list cannot be edited
    vle->setSelectionBehavior(QAbstractItemView::SelectRows);

    btSave = new QPushButton(QStringLiteral("Сохранить..."), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vle);
    layout->addLayout(buttons);
    setFixedSize(400, 480);
}

// Looked up on each call, so a window set or created later is used at the next show or save. The
// result can be null, which both callers handle.
TfrmTreeKLADR* TfrmKLADRs::tree() const {
    return Tree ? Tree : frmTreeKLADR;
}

void TfrmKLADRs::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmKLADRs::FormShow() {
    // Emptied before the null check, so that without a tree window no rows of an earlier show
    // remain.
    vle->setRowCount(0);
    TfrmTreeKLADR* window = tree();
    if (!window) return;
    const QStringList& codes = window->Codes();
    vle->setRowCount(codes.size());
    for (int i = 0; i < codes.size(); ++i) {
        // The codes, not the nodes, set the row count: after a build with no database the tree
        // keeps its nodes but the table stays empty.
        QTreeWidgetItem* node = window->NodeAt(i);
        vle->setItem(i, 0, new QTableWidgetItem(node ? node->text(0) : QString()));
        vle->setItem(i, 1, new QTableWidgetItem(codes[i]));
    }
}

QByteArray TfrmKLADRs::ListText() const {
    QString text;
    // Both items are dereferenced unchecked, which holds because FormShow puts one in each cell,
    // with empty text where there is no node.
    for (int row = 0; row < vle->rowCount(); ++row)
        text +=
            vle->item(row, 0)->text() + QLatin1Char('=') + vle->item(row, 1)->text() + QStringLiteral("\r\n");
    return EncodeCp1251(text);
}

bool TfrmKLADRs::btSaveClick() {
    TfrmTreeKLADR* window = tree();
    QTreeWidgetItem* first = window ? window->NodeAt(0) : nullptr;
    const QString proposed = CleanFileName(first ? first->text(0) + QStringLiteral(" (Кладеры объектов)")
                                                 : QStringLiteral("Кладеры объектов"));
    const QString path = ChooseSaveFile(QString(), proposed, QStringLiteral("Текстовые файлы (*.txt)|*.txt"),
                                        QStringLiteral("txt"), this);
    if (path.isEmpty()) return false;
    QSaveFile file(path); // written under a temporary name and renamed into place
    // The target is replaced only by commit; if any step fails, the rest are skipped and an
    // existing file keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(ListText()) < 0 || !file.commit()) {
        AppMessageBox(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral("\r\n") +
                          file.errorString(),
                      AppMsg::Error);
        return false;
    }
    return true;
}
