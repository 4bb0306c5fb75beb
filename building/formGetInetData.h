#pragma once

#include "common/exchange/formMapService.h"

class QLineEdit;

// "Обновление информации с Росреестра" for objects: the current object of the objects tab beside
// what the public cadastral map service reports for its cadastral number (kind, area, years,
// floors, walls, cadastral cost and the address by its parts), with the ticked values written to
// the object. The request format is the first line of URL.txt in the program's folder.
class TfrmGetInetData : public TfrmMapService {
    Q_OBJECT
public:
    explicit TfrmGetInetData(QWidget* parent = nullptr);
    ~TfrmGetInetData() override;

    // Where URL.txt is read (the program's folder).
    QString ProgramFolder;

    // The box of a line's stored ("ed" + name) or service ("ed" + name + "2") value.
    QLineEdit* Box(const QString& name) const;

protected:
    db::TDataSet* DataSet() const override;
    QString BaseTable() const override { return QStringLiteral("Buildings"); }
    QString RequestFailureText() const override;
    QString LoadRequestFormat() override;
    void ShowServiceValues(const QString& reply) override;
    void ReloadTab() override;
    bool MayWrite() const override;
};

extern TfrmGetInetData* frmGetInetData;
// The request format, read from URL.txt at the first showing that finds it empty and kept for the
// run.
extern QString RequestFormat;
