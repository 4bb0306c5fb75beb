/*
 * Turns the decimals kept in the project's settings row into formats on the fields of other
 * datasets. ApplyValueFormats reads each number through ProjectDecimals, builds one set of formats
 * and hands them out target by target. The fields get finished strings, so a later change of the
 * row shows only after another call.
 */
#include "common/dialogs/ProjectDecimals.h"

#include "common/core/FloatFormat.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseModule.h"

int ProjectDecimals(const TDatabaseModule* module, const char* column, int initial) {
    const db::TDataSet* project = module ? module->ProjectDataSet() : nullptr;
    // A null module leaves project null, so the first test returns before module is dereferenced.
    if (!project || !module->IsConnected() || !project->active() || project->recordCount() == 0) return initial;
    const db::TField* field = project->findField(QString::fromLatin1(column));
    return field && !field->isNull() ? field->asInteger() : initial;
}

namespace {

// A rate is typed with no more decimals than the project shows, since the tax potential is worked
// out from the rate as shown: "+###.##" for two decimals. No sign: a rate is never negative.
QString rateEditFormat(int decimals) {
    // Zero decimals drop the point too: 3 gives "+###.###", 0 gives "+###".
    return decimals > 0 ? QStringLiteral("+###.") + QString(decimals, u'#') : QStringLiteral("+###");
}

} // namespace

void ApplyValueFormats(const TDatabaseModule& module, const std::vector<DisplayFormatTarget>& targets) {
    const db::TDataSet* project = module.ProjectDataSet();
    // An open but empty row passes here: the formats are then built from the initial values 4, 4,
    // 2 and 0.
    if (!module.IsConnected() || !project || !project->active()) return;
    const int lenRate = ProjectDecimals(&module, "LenRate", 2);
    const ValueFormats formats =
        GetValueFormats(ProjectDecimals(&module, "LenSCCost", 4), ProjectDecimals(&module, "LenCost", 4),
                        lenRate, ProjectDecimals(&module, "LenSbor", 0), QStringLiteral("#"));
    for (const DisplayFormatTarget& target : targets) {
        // Sbor is the fallback, so a kind added to ValueDecimals needs its own branch here.
        const QString& format = target.decimals == ValueDecimals::SCCost ? formats.specificCost
                                : target.decimals == ValueDecimals::Cost ? formats.cost
                                : target.decimals == ValueDecimals::Rate ? formats.rate
                                                                         : formats.sbor;
        const db::TDataSet* ds = module.DataSetByName(QString::fromLatin1(target.dataSet));
        for (const QString& name : target.fields) {
            db::TField* f = ds ? ds->findField(name) : nullptr;
            if (!f) continue;
            f->setDisplayFormat(format);
            if (target.decimals == ValueDecimals::Rate) f->setEditFormat(rateEditFormat(lenRate));
        }
    }
}
