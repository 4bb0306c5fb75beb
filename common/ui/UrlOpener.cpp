#include "common/ui/UrlOpener.h"

#include <QDesktopServices>

namespace {
UrlOpenerHandler& CurrentOpener() {
    static UrlOpenerHandler opener;
    return opener;
}
} // namespace

UrlOpenerHandler SetUrlOpenerHandler(UrlOpenerHandler handler) {
    std::swap(CurrentOpener(), handler);
    return handler;
}

bool OpenUrlInBrowser(const QUrl& url) {
    const UrlOpenerHandler& opener = CurrentOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}
