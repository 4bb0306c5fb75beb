#pragma once

#include "common/kladr/DataModeKLADR.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Новая база данных": the region, the folder and name of the new database file and its
// administrator. The dialog only gathers and checks the choice; the caller creates and opens the
// file. Nothing of the caller's state changes when the dialog is cancelled.
class TfrmNewDB : public QDialog {
    Q_OBJECT
public:
    // extension: the program's database extension with its dot (".mds", ".oks").
    explicit TfrmNewDB(const QString& extension, QWidget* parent = nullptr);

    const QString Extension;

    // Set by the caller before showing: where the folder chooser starts, and the database that is
    // open now (it can never be chosen as the new file).
    QString StartFolder;
    QString OpenDatabasePath;

    // Fills the region list, sorted by name; done from the classifier module (dmk) on the first
    // showing when the list is still empty.
    void FillRegions(const QList<KladrRegion>& regions);

    // The choice, valid after the dialog closed with OK.
    QString DatabaseFolder() const;   // with a trailing separator
    QString DatabaseFileName() const; // name + extension
    QString DatabasePath() const { return DatabaseFolder() + DatabaseFileName(); }
    QString RegionCode() const;
    QString AdminName() const;
    QString AdminPassword() const;

    QComboBox* cbRegion = nullptr;
    QLineEdit* edPath = nullptr;
    QToolButton* btGetPath = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edAdmin = nullptr;
    QLineEdit* edAdmPass = nullptr;
    QLineEdit* edAdmPass2 = nullptr;
    QPushButton* bbOk = nullptr;

public Q_SLOTS:
    void accept() override;
    void btGetPathClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cbRegionSelect(int index);
    void UpdateOk();
};

extern TfrmNewDB* frmNewDB;
