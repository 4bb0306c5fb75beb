#pragma once

#include "common/exchange/formMapService.h"

class QCheckBox;
class QLineEdit;

// "Обновление информации с Росреестра" for land plots: the current plot of the plots tab beside
// what the public cadastral map service reports for its cadastral number (category, area,
// cadastral cost, address, location, permitted use), with the ticked values written to the plot.
// The request format is the first line of URL.txt in the program's folder.
class TfrmGetInetData : public TfrmMapService {
    Q_OBJECT
public:
    explicit TfrmGetInetData(QWidget* parent = nullptr);
    ~TfrmGetInetData() override;

    QLineEdit* edCategory = nullptr;
    QCheckBox* cbCategory = nullptr;
    QLineEdit* edCategory2 = nullptr;
    QLineEdit* edArea = nullptr;
    QLineEdit* edArea2 = nullptr;
    QLineEdit* edPCost = nullptr;
    QLineEdit* edPCost2 = nullptr;
    QLineEdit* edAddress = nullptr;
    QLineEdit* edAddress2 = nullptr;
    QLineEdit* edElaboration = nullptr;
    QLineEdit* edElaboration2 = nullptr;
    QLineEdit* edRazrIsp = nullptr;
    QLineEdit* edRazrIsp2 = nullptr;

    // The user's last choice on cbCategory: a category the service gives for another kind of
    // land is never ticked, one it gives for a known kind gets this choice back.
    bool CategoryChecked = false;
    // Where URL.txt is read (the program's folder).
    QString ProgramFolder;

    void cbCategoryClick();

protected:
    db::TDataSet* DataSet() const override;
    QString BaseTable() const override { return QStringLiteral("Parcels"); }
    QString RequestFailureText() const override;
    QString LoadRequestFormat() override;
    QString StoredText(const Line& line) const override;
    void ShowServiceValues(const QString& reply) override;
    void ReloadTab() override;
    bool MayWrite() const override;
    void showEvent(QShowEvent* event) override;
};

extern TfrmGetInetData* frmGetInetData;
// The request format, read from URL.txt at the first showing that finds it empty and kept for the
// run (a changed file takes effect after a restart).
extern QString URLFormat;
