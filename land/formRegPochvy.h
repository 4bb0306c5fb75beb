#pragma once

#include "land/TabForm.h"

#include <QList>

class QAction;
class QCheckBox;
class QMenu;
class QToolBar;
class QToolButton;
class TVantDBGrid;

// The tab "Почвенные разности по региону": the region's soil varieties with their code,
// description, soil type, lithology, suitability, six additional signs, humus, clay, liming and
// drainage costs; the type, lithology and signs are picked from the soil classifiers. Two
// ready-made filters show the soils that need liming and the drained soils.
class TfrmRegPochvy : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmRegPochvy(QWidget* parent = nullptr);
    ~TfrmRegPochvy() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down: the grid edits
    QToolButton* tbDelete = nullptr;
    QToolButton* tbFilter = nullptr;
    QMenu* PopupMenuFilter = nullptr;
    QAction* mFilter = nullptr;
    QAction* mFilterOff = nullptr;
    QToolButton* tbZI = nullptr;
    QToolButton* tbZO = nullptr;
    QToolButton* tbGridView = nullptr;
    QCheckBox* cbDescription = nullptr;
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbImportExcel = nullptr;

    TVantDBGrid* Grid = nullptr; // "DBRegPochvy", built by the first LoadTable

    // --- the tab protocol ------------------------------------------------------------------
    void LoadTable() override;
    bool CanLeave() override;
    void FormHide() override;
    void IdleUpdate() override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    // --- commands --------------------------------------------------------------------------
    void tbAddClick();
    void tbEditClick();
    // With a sender the user is asked first; a soil that land users' soils refer to is deleted
    // with them, after a question that counts them.
    void tbDeleteClick(QObject* sender) override;
    void tbFilterClick();
    void mFilterClick();
    void mFilterOffClick();
    void tbZIClick();
    void tbZOClick();
    void tbGridViewClick();
    void cbDescriptionClick();
    void tbLoadExcelClick();
    void tbImportExcelClick();

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }

private:
    void CreateToolBar();
    void SetFilter(const QString& condition, const QVariantList& params);
};

extern TfrmRegPochvy* frmRegPochvy;
