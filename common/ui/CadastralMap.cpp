#include "common/ui/CadastralMap.h"

#include "common/core/CadastralNo.h"
#include "common/core/EchoedValue.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/UrlOpener.h"

#include <QUrl>

namespace {
// The public cadastral map viewer; the object's four numbers follow in the fragment.
const QString kMapViewerRoot = QStringLiteral("http://pkk.rosreestr.ru/");
} // namespace

QString CadastralMapAddress(const QString& cadastralNo, CadastralMapKind kind) {
    const auto number = ParseCadastralNo(cadastralNo);
    if (!number) return {};
    return kMapViewerRoot + QString::asprintf("#z=16&text=%d%%3A%d%%3A%d%%3A%d&type=%d&app=search&opened=1",
                                              number->district, number->area, number->block, number->plot,
                                              int(kind));
}

void ShowOnCadastralMap(const QString& cadastralNo, CadastralMapKind kind, const QString& objectNoun) {
    const QString address = CadastralMapAddress(cadastralNo, kind);
    if (address.isEmpty()) {
        AppMessageBox(QStringLiteral("Кадастровый номер «") + EchoedValue(cadastralNo) +
                          QStringLiteral("» не читается как четыре числа через двоеточие: показать ") +
                          objectNoun + QStringLiteral(" на карте нельзя."),
                      AppMsg::Error);
        return;
    }
    // Without a browser the address is given to copy, so that the map can still be reached.
    OpenUrlInBrowser(QUrl(address), [address] {
        AppMessageBox(QStringLiteral("Не удалось открыть адрес в браузере. Скопируйте его и откройте вручную:\n\n") +
                          address,
                      AppMsg::Error);
    });
}
