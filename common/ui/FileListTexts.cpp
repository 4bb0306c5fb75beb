#include "common/ui/FileListTexts.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {
// The date column of the file system model.
constexpr int kDateColumn = 3;
} // namespace

QVariant FileListTexts::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && index.isValid() && index.column() == kDateColumn)
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
}
