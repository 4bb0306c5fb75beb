#pragma once

#include "common/ui/IdChooser.h"

#include <QString>

#include <functional>

namespace db {
class Connection;
}

// The municipality chooser of the tax rates tabs: a drop-down list of the municipalities that have
// at least one settlement under the KLADR code its owner gives, each item carrying the
// municipality's ID. Both programs embed it, each over its own project connection. Delete in the
// list clears the choice.
class TfrmMO : public TIdChooser {
    Q_OBJECT
public:
    // sender, municipality id (-1 for none)
    using ChangeHandler = std::function<void(TfrmMO* sender, int moId)>;

    // connection: the program's project connection, which the frame reads while it is open.
    explicit TfrmMO(db::Connection* connection, QWidget* parent = nullptr);

    // Stores a code that differs from KLADR and refills the list; fires no OnChange.
    void SetKLADR(const QString& code);
    // Rebuilds the list, keeping the chosen municipality when it is still listed; fires no
    // OnChange. Nothing happens while the connection is closed; a query error passes to the caller.
    void FillList();
    // The id of the selected item, -1 when none is selected.
    int GetMOID() const { return SelectedId(); }

    // The code that limits the list; empty: the list is empty.
    QString KLADR;
    // Fired when the user chose an item or cleared the choice with Delete.
    ChangeHandler OnChange;

protected:
    void Fire(int moId) override;

private:
    db::Connection* m_connection;
};
