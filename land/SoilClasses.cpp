#include "land/SoilClasses.h"

#include <QStringList>
#include <QVariant>

namespace {

// The soil types of the template's classifier that need liming: the acid soils of the podzolic,
// grey forest, gley and bog kinds.
const char* const kLimingSoilTypes[] = {"Подзолистые", "Дерново-подзолистые", "Серые лесные", "Дерново-глеевые",
                                        "Торфяно-болотные"};

// The additional sign of the template's classifier that marks a drained soil.
const char* const kDrainedSign = "Осушенные";

constexpr int kAdditionalSigns = 6;

} // namespace

SqlText LimingSoilsCondition() {
    SqlText condition;
    QStringList marks;
    for (const char* name : kLimingSoilTypes) {
        marks << QStringLiteral("?");
        condition.params << QString::fromUtf8(name);
    }
    condition.sql = QStringLiteral("PochvaID IN (SELECT ID FROM Pochvy WHERE Name IN (") + marks.join(u',') +
                    QStringLiteral("))");
    return condition;
}

SqlText DrainedSoilsCondition() {
    SqlText condition;
    QStringList terms;
    for (int n = 1; n <= kAdditionalSigns; ++n) {
        terms << QStringLiteral("PriznID%1 IN (SELECT ID FROM PriznakiDop WHERE Priznak = ?)").arg(n);
        condition.params << QString::fromUtf8(kDrainedSign);
    }
    condition.sql = terms.join(QStringLiteral(" OR "));
    return condition;
}

QString SuitabilitySignLabel(const QVariant& signName) {
    const QString name = signName.isNull() ? QString() : signName.toString().trimmed();
    return name.isEmpty() ? QStringLiteral("?????") : name;
}
