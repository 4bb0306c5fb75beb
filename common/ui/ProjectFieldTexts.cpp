#include "common/ui/ProjectFieldTexts.h"

#include "common/core/DateFormat.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Statement.h"
#include "common/ui/AppMessageBox.h"

void SetRunningNumberText(db::TField* field) {
    field->setOnGetText([](db::TField& sender, QString& text, bool) {
        const db::TDataSet* owner = sender.dataSet();
        if (owner->recordCount() > 0 && owner->recNo() != -1) text = QString::number(owner->recNo());
    });
}

void HidePlaceholderSettlementCode(db::TField* field) {
    field->setOnGetText([](db::TField& sender, QString& text, bool) {
        if (IsPlaceholderSettlementCode(sender.asString())) text.clear();
    });
}

void SetDateSaveXMLTexts(db::TField* field, db::Connection& connection, const QString& table) {
    field->setOnGetText([](db::TField& sender, QString& text, bool) {
        const double days = sender.asFloat();
        text = sender.isNull() || days < 4 ? QString() : FormatDate(QStringLiteral("dd.mm.yyyy"), days);
    });
    const QString sql = QStringLiteral("SELECT DateSaveXML FROM ") + table + QStringLiteral(" WHERE CadastralNo = ?");
    field->setOnSetText([&connection, sql](db::TField& sender, const QString& text) {
        const std::optional<double> entered = ParseDateText(text);
        if (!entered) return;
        // The pair of cadastral number and export date is the key of imports: refuse a date within
        // 0.1 day of one the number already has (the edited row's own date included).
        db::Statement st(connection, sql);
        st.bind(1, sender.dataSet()->fieldByName(QStringLiteral("CadastralNo"))->asString());
        while (st.step()) {
            if (st.isNull(0)) continue;
            const double existing = st.columnDouble(0);
            if (existing > *entered - 0.1 && existing < *entered + 0.1) {
                AppMessageBox(QStringLiteral("Такой кадастровый номер и дата выхрузки в XML уже существуют!"),
                              AppMsg::Error);
                return;
            }
        }
        sender.setValue(*entered);
    });
}
