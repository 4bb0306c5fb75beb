/*
 * Fills the delete question with the texts for municipalities and supplies its list from the rows
 * loaded in adsMOs, pairing each name with its ID.
 */
#include "building/formDeleteMOsQuestion.h"

#include "building/DataMode.h"
#include "common/db/DataSet.h"

#include <QListWidget>

TfrmDeleteMOsQuestion* frmDeleteMOsQuestion = nullptr;

namespace {

// The municipalities the tab lists, read from its loaded rows without moving its record.
QList<TDeleteQuestion::Item> listedMOs() {
    QList<TDeleteQuestion::Item> items;
    const db::TDataSet* ds = dm ? dm->adsMOs : nullptr;
    // Without a data module or an open dataset the list is simply empty.
    if (!ds || !ds->active()) return items;
    const int id = ds->fieldByName(QStringLiteral("ID"))->index();
    const int name = ds->fieldByName(QStringLiteral("Name"))->index();
    for (int row = 0; row < ds->recordCount(); ++row)
        items.append({ds->fieldValueAt(row, name).toString(), ds->fieldValueAt(row, id)});
    return items;
}

} // namespace

TfrmDeleteMOsQuestion::TfrmDeleteMOsQuestion(QWidget* parent)
    : TDeleteQuestion({"Удаление муниципальных образований",
                       "Все муниципальные образования и связанные с ними населенные пункты",
                       "Муниципальные образования, не связанные с населенными пунктами",
                       "Указанные муниципальные образования"},
                      parent) {
    setObjectName(QStringLiteral("frmDeleteMOsQuestion"));
    // Another name for the base class's list, not a second widget.
    cbMOs = List;
    cbMOs->setObjectName(QStringLiteral("cbMOs"));
    ListItems = &listedMOs;
    // The first instance takes the global pointer, and the destructor clears it only for that
    // instance, so destroying a second dialog leaves it valid.
    if (!frmDeleteMOsQuestion) frmDeleteMOsQuestion = this;
}

TfrmDeleteMOsQuestion::~TfrmDeleteMOsQuestion() {
    if (frmDeleteMOsQuestion == this) frmDeleteMOsQuestion = nullptr;
}
