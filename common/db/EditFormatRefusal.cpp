/*
 * Words the refusals shown when an entered text cannot go into a field; nothing here throws or
 * changes the field. An empty result from the format and width checks means no objection, while
 * the third function judges nothing and always returns a message. The messages quote the text
 * through EchoedValue and name the field by nameInRefusals().
 */
#include "common/db/EditFormatRefusal.h"

#include "common/core/EchoedValue.h"
#include "common/core/EditFormat.h"
#include "common/core/Plural.h"
#include "common/db/Field.h"

namespace db {

QString EditFormatRefusal(const TField& field, const QString& text, EnteredText entered) {
    if (field.editFormat().trimmed().isEmpty()) return {};
    // The grids and the cards start an edit from the value as shown.
    QStringList before;
    // For a null field or a new value the list stays empty, so FitEditFormat gets no shown text
    // whose extra decimals could be kept.
    if (entered == EnteredText::EditOfValue && !field.isNull()) before = {field.displayText()};
    const EditFormatFit fit = FitEditFormat(field.editFormat(), text, before);
    const QString head =
        QStringLiteral("«%1»: в поле «%2» ").arg(EchoedValue(text.trimmed()), field.nameInRefusals());
    switch (fit.fault) {
    case EditFormatFit::Fault::None:
        return {};
    case EditFormatFit::Fault::Sign:
        return head + (fit.negativeRefused ? QStringLiteral("не допускается отрицательное число")
                                           : QStringLiteral("не допускается положительное число"));
    case EditFormatFit::Fault::IntegerDigits:
        // arg fills this literal before it is joined to head, so a "%1" typed by the user stays as
        // typed.
        return head + QStringLiteral("допускается цифр до запятой не больше %1").arg(fit.allowed);
    case EditFormatFit::Fault::Decimals:
        return head + (fit.allowed == 0
                           ? QStringLiteral("допускается только целое число")
                           : QStringLiteral("допускается знаков после запятой не больше %1").arg(fit.allowed));
    }
    return {};
}

QString NotAValueRefusal(const TField& field, const QString& text, const QString& what) {
    return QStringLiteral("«%1» не является %2 (поле «%3»)")
        .arg(EchoedValue(text), what, field.nameInRefusals());
}

QString WidthRefusal(const TField& field, const QString& text) {
    // The length is taken untrimmed, in UTF-16 units: with size 20, twenty pass and twenty-one are
    // refused.
    if (field.size() <= 0 || text.size() <= field.size()) return {};
    // The width's words agree with it as the noun does: "21 символа, допустимого".
    const PluralNoun allowed{QStringLiteral(" символа, допустимого"), QStringLiteral(" символов, допустимых"),
                             QStringLiteral(" символов, допустимых")};
    // One arg for all three: a "%2" the user typed stays as typed.
    return QStringLiteral("Значение «%1» длиннее %2 в поле «%3».")
        .arg(EchoedValue(text), allowed.counted(field.size()), field.nameInRefusals());
}

} // namespace db
