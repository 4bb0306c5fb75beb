#pragma once

#include <QIdentityProxyModel>

class QTreeView;

// The file list of the standard file dialogs with its dates and sizes written in the default
// locale, the program's own, where Qt's model writes them in the machine's. It reads what the
// model already knows of each file; it opens none.
class FileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;

    // Widens the size and date columns of a dialog's detail view to the longest size and date
    // these texts write, which Qt sizes for its own, shorter texts; a column the user made wider
    // stays so.
    static void FitColumns(QTreeView& view);
};
