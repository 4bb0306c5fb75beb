/*
 * Attaches display and input handlers to dataset fields; they run later, when a field's text is
 * read or entered. The export date has both directions: its input handler asks DateSaveXMLTaken
 * before it changes the field, and refuses a pair of number and date that is already in the table.
 */
#include "common/ui/ProjectFieldTexts.h"

#include "common/core/DateFormat.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/ui/AppMessageBox.h"

void SetRunningNumberText(db::TField* field) {
    field->setOnGetText([](db::TField& sender, QString& text, bool) {
        const db::TDataSet* owner = sender.dataSet();
        // With no rows, or a record number of -1, the text stays as it came in.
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
    // The connection is captured by reference and must outlive this handler; the table name is
    // copied.
    field->setOnSetText([&connection, table](db::TField& sender, const QString& text) {
        const QString number = sender.dataSet()->fieldByName(QStringLiteral("CadastralNo"))->asString();
        if (text.trimmed().isEmpty()) {
            // No date is a key of its own: the number may have one row without a date.
            if (sender.isNull()) return;
            const db::TField* id = sender.dataSet()->findField(QStringLiteral("ID"));
            // The row's own ID is left out, since a stored date below 3 counts as none in the
            // query and the row would clash with itself. A row without an ID yet passes -1.
            if (DateSaveXMLTaken(connection, table, number, std::nullopt,
                                 id && !id->isNull() ? id->asLargeInt() : -1)) {
                AppMessageBox(DateSaveXMLTakenText(), AppMsg::Error);
                return;
            }
            sender.clear();
            return;
        }
        // Read as every date field reads a text, so that the find dialog's replacement agrees.
        const db::TextVerdict entered = sender.valueOfText(text);
        // An unreadable text leaves by exception, a taken date by message and return; either way
        // setValue is not reached and the field keeps its old value.
        if (!entered.refusal.isEmpty()) throw db::SqlError(0, entered.refusal);
        // The edited row's own date counts too.
        if (DateSaveXMLTaken(connection, table, number, entered.value.toDouble())) {
            AppMessageBox(DateSaveXMLTakenText(), AppMsg::Error);
            return;
        }
        sender.setValue(entered.value);
    });
}

// The table name is joined into the SQL because a name cannot be a bound parameter; the values are
// bound. Parameters 3 and 4 exist only in the form with a date.
bool DateSaveXMLTaken(db::Connection& connection, const QString& table, const QString& cadastralNo,
                      std::optional<double> date, qint64 exceptId) {
    // No date: none, or a day before 2 January 1900, as the imports count it.
    db::Statement st(connection, QStringLiteral("SELECT 1 FROM ") + table +
                                     QStringLiteral(" WHERE CadastralNo = ? AND ID <> ? AND ") +
                                     (date ? QStringLiteral("DateSaveXML > ? AND DateSaveXML < ?")
                                           : QStringLiteral("(DateSaveXML IS NULL OR DateSaveXML < 3)")) +
                                     QStringLiteral(" LIMIT 1"));
    st.bind(1, cadastralNo);
    st.bind(2, exceptId);
    if (date) {
        // Dates are fractional day numbers, so they are compared within a margin: 45000 matches
        // whatever lies strictly between 44999.9 and 45000.1, that is 2.4 hours either way.
        st.bind(3, *date - 0.1);
        st.bind(4, *date + 0.1);
    }
    return st.step();
}

QString DateSaveXMLTakenText() {
    return QStringLiteral("Такой кадастровый номер и дата выхрузки в XML уже существуют!");
}
