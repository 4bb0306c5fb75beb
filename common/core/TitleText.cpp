#include "common/core/TitleText.h"

#include <QRegularExpression>

QString OneLineTitle(const QString& title) {
    static const QRegularExpression lineBreak(QStringLiteral("\\|\\||\\r\\n|\\r|\\n"));
    QString text = title;
    text.replace(lineBreak, QStringLiteral(" "));
    text.remove(QStringLiteral("- "));
    return text;
}
