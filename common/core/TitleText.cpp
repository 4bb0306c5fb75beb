#include "common/core/TitleText.h"

#include <QRegularExpression>

QString OneLineTitle(const QString& title) {
    static const QRegularExpression lineBreak(QStringLiteral("\\|\\||\\r\\n|\\r|\\n"));
    // Only a letter's hyphen divides a word: "Стоимость - всего" keeps its dash.
    static const QRegularExpression dividedWord(QStringLiteral("(?<=\\p{L})- "));
    QString text = title;
    text.replace(lineBreak, QStringLiteral(" "));
    text.remove(dividedWord);
    return text;
}
