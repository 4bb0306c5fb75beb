#pragma once

#include "common/db/Field.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class Statement;

// The dataset layer: the stand-in for the class library's datasets that grids and forms bind to.
// Class names: db::TDataSet (this) and db::TField (Field.h).
//
// A TDataSet runs a query of our own text (setCommandText, with bound parameters) on a
// Connection and shows its rows one record at a time, with a current record, record numbers
// (1-based), edit/insert/post/cancel/delete and sort/filter.
//
// Two ways to hold rows:
//  - with a key field (setKeyField: an integer column unique in the query, normally "ID"; a query
//    that can repeat it is read without one, keyed by position): the dataset keeps only the
//    ordered list of keys and fetches rows in cached pages by key.
//    Record count, record number, locate and sort work on the key list, so a query of
//    1 000 000 rows opens in about a second and moves anywhere at once;
//  - read whole: without a key field, or with setFetchAll(true) (small result sets). Sorting
//    is then done in memory.
//
// Writing: setBaseTable() names the ONE table a post writes to, with its key column; mapColumn()
// maps each field that is written to a column of that table (fields without a mapping are never
// written). A post writes only the mapped columns whose value changed, through bound parameters,
// and re-reads only that row; an UPDATE that finds no row (deleted meanwhile) fails the post with a
// message and keeps the edit, and cancelling that edit reads the rows again. Without a base table
// a post keeps the values in the dataset only (the form writes the row itself with its own SQL).
//
// Hooks: BeforePost, BeforeCancel and BeforeDelete may stop the operation silently with
// db::Abort(); the operation then returns Outcome::Aborted and nothing is written. A database
// failure throws SqlError (the state is unchanged: an edit stays in edit state).
//
// Notifications are Qt signals; disableControls()/enableControls() suspend them (nested), and
// enableControls() sends one dataSetChanged() when something happened meanwhile.
class TDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Outcome { Done, Aborted };
    enum class SortOrder { None, Ascending, Descending };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };

    using Hook = std::function<void(TDataSet& dataSet)>;

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // --- definition (kept while closed) ---------------------------------------------------
    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }
    void setCommandText(const QString& sql, const QVariantList& params = {});
    QString commandText() const { return m_commandText; }
    QVariantList params() const { return m_params; }
    // A unique integer column of the query; turns on keyed, paged reading.
    void setKeyField(const QString& fieldName);
    QString keyField() const { return m_keyField; }
    void setBaseTable(const QString& table, const QString& keyColumn = QStringLiteral("ID"));
    QString baseTable() const { return m_baseTable; }
    // Field fieldName is written to column baseColumn of the base table (same name when empty).
    void mapColumn(const QString& fieldName, const QString& baseColumn = {});
    void mapColumns(const QStringList& fieldNames);
    QString mappedColumn(const QString& fieldName) const; // "" when not written
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    // Rows per fetched page, for the keyed mode.
    void setPageSize(int rows);
    // Reads every row at open even with a key field (small result sets: municipalities,
    // settlements, rates); the key still identifies rows for posts and locate.
    void setFetchAll(bool fetchAll);
    bool fetchAll() const { return m_fetchAll; }
    int tag = 0; // who opens the dataset (the forms' convention)

    // Persistent fields, in display order. Fields are made from the query's columns at open
    // when none were added; such fields are dropped again at close.
    TField& addField(const QString& fieldName, FieldType type, int size = 0,
                     FieldKind kind = FieldKind::Data);
    int fieldCount() const { return int(m_fields.size()); }
    TField* field(int index) const { return m_fields.at(index).get(); }
    TField* findField(const QString& fieldName) const;   // nullptr when absent (case-insensitive)
    TField* fieldByName(const QString& fieldName) const; // throws SqlError when absent
    QStringList fieldNames() const;

    // Takes over another dataset's definition: query, parameters, key, filter, sort, page size and
    // its persistent fields with their handlers, and its OnCalcFields; not its rows, connection,
    // base table or editing hooks. A worker opens such a copy on its own connection to read what
    // a grid shows without touching the grid's dataset. Lookup fields keep their lookup dataset
    // (give them their own copy with TField::setLookup). The dataset must be closed.
    void copyDefinition(const TDataSet& from);

    Hook BeforePost;
    Hook AfterPost;
    Hook BeforeCancel;
    Hook BeforeDelete;
    Hook AfterScroll;
    // Fills the calculated fields of the row in context (called for each fetched row and after
    // each post). Calculated and lookup fields are set with TField::setValue as usual.
    Hook OnCalcFields;

    // --- open / close ---------------------------------------------------------------------
    // Throws SqlError when the query fails or a persistent data field is not among its columns.
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    // Runs the query again, keeping sort and filter; moves to the same key when it is still
    // there, else to the same record number, else the first.
    void requery();
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool canModify() const;

    // --- position ------------------------------------------------------------------------
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // 1-based number of the current record; -1 when there is none (closed, empty, or an
    // inserted record not posted yet). While a row is being painted: that row's number.
    int recNo() const;
    // Moves to record n (1-based, clamped to 1..count). False when a pending post was aborted.
    bool setRecNo(int n);
    bool first();
    bool last();
    bool next();
    bool prior();
    // Moves by distance records; returns false when a pending post was aborted (no move).
    bool moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Key of the current record (null when none).
    QVariant currentKey() const;

    // Finds the first record whose fields (names separated by ';') equal the values; moves
    // there and returns true, or stays and returns false. Options: LocateOption flags (texts
    // compared case-insensitively / by prefix). Locating by the key field alone uses the key
    // list directly.
    bool locate(const QString& fieldNames, const QVariantList& values, int options = 0);
    bool locateKey(qint64 key);
    // Value of resultField in the first row whose keyFields equal keyValues (null when none);
    // the position does not change.
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);

    // --- editing -------------------------------------------------------------------------
    void edit();            // Browse -> Edit on the current record (throws when there is none)
    void insert();          // new record before the current one
    void append();          // new record at the end
    Outcome post();         // Edit/Insert -> Browse; BeforePost may abort
    Outcome cancel();       // Edit/Insert -> Browse; BeforeCancel may abort
    Outcome deleteRecord(); // BeforeDelete may abort; moves to the next record (or the last)
    // Posts a pending edit; false when the post was aborted.
    bool checkBrowseMode();
    // Writes the changed, mapped fields of the record being edited to the base table now, as a
    // post would, and re-reads that row; the record stays in edit state. For a before-post hook
    // that writes the row itself and then cancels. Throws SqlError.
    void writeEdits();
    // The row being edited is gone from its table (another user or program deleted it), so
    // nothing was saved: throws SqlError saying so; the edit stays, and cancelling it reads the
    // rows again. For a before-post hook whose own UPDATE found no row.
    [[noreturn]] void failRowGone();
    // True when a field was set since edit()/insert().
    bool modified() const { return m_modified; }

    // --- sort and filter -----------------------------------------------------------------
    // Sorts by one data field (SortOrder::None restores the query's own order) and moves to the
    // first record. Text fields sort with RU_NOCASE; nulls come first in ascending order; equal
    // values keep the query's order.
    void setSort(const QString& fieldName, SortOrder order);
    QString sortFieldName() const { return m_sortField; }
    SortOrder sortOrder() const { return m_sortOrder; }
    // The class library's form: "Name ASC", "Name DESC" or "" (no sort).
    void setIndexFieldNames(const QString& fieldAndOrder);
    QString indexFieldNames() const;
    // A condition of our own on the query's columns, with '?' parameters ("" = no filter);
    // applied at the next open/requery, or at once when the dataset is open: the current record
    // stays current when the filter keeps it, otherwise the first one is.
    void setFilter(const QString& condition, const QVariantList& params = {});
    QString filter() const { return m_filter; }

    // --- reading rows for views (no move of the current record) -----------------------------
    // View rows are the records in order (row = recNo - 1), plus, while a new record is being
    // inserted, that record at pendingInsertRow(); the record being edited or inserted shows its
    // edited values. While a value is read, the fields' context is that row, so OnGetText,
    // OnCalcFields and recNo() see it.
    int viewRowCount() const;
    int currentViewRow() const;   // -1 when there is no current record
    int pendingInsertRow() const; // -1 when not inserting
    QVariant fieldValueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    // Runs fn with row as the fields' context (nestable), e.g. to read several fields of a row.
    void withRow(int row, const std::function<void()>& fn) const;

    // --- one column of every record (searching a large result) ---------------------------------
    // Reads data field fieldIndex of every record in one pass, in no particular order, and calls
    // fn(row, key, value) for each record (row = recNo - 1; key: the record's key, the key field's
    // value in keyed mode); fn returns false to stop. The record being edited gives its edited
    // value. A keyed dataset reads the column alone from its query instead of whole pages of rows.
    void forEachValue(int fieldIndex, const std::function<bool(int row, qint64 key, const QVariant& value)>& fn) const;
    // The text displayTextAt would show for field fieldIndex of record row were value its value;
    // the other fields of the row read empty meanwhile.
    QString displayTextFor(int row, int fieldIndex, const QVariant& value) const;

    // Fills the calculated and lookup fields of every row held again, after something they read
    // outside their row changed (a total the tab computed from the rows); the views are told.
    void recalculateFields();

    // --- notifications -------------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

Q_SIGNALS:
    // Opened, closed, requeried, sorted, filtered, a record inserted or deleted: views reset.
    void dataSetChanged();
    // The current record moved (distance in records; the new record number is recNo()).
    void dataSetScrolled(int distance);
    // A value of the record being edited changed (field nullptr: the whole record).
    void recordChanged(db::TField* field);
    // Browse/Edit/Insert/Inactive changed.
    void stateChanged();
    // A posted row was re-read (row 0-based): one row of a view changes.
    void rowChanged(int row);

private:
    friend class TField;
    struct Impl;
    using Row = QList<QVariant>;

    void loadRecords();
    void sortInMemory(const TField* field);
    void loadSortedKeys(const TField* field, std::size_t expectedRows);
    void reloadKeepingLocalRows();
    Row rowFromStatement(const Statement& st);
    void calculate(Row& row) const;
    const Row& recordRow(int index) const;
    void fetchPageAround(int index) const;
    void fetchKeys(const std::vector<qint64>& keys) const;
    bool reloadRow(qint64 key);
    Row* contextRowPtr() const;
    std::vector<qint64> matchingKeys(const QString& fieldNames, const QVariantList& values, int options,
                                     bool firstOnly) const;
    void startInsert(int at);
    qint64 writeUpdate();
    qint64 writeInsert();
    void keepLocally(qint64 key);

    QVariant contextValue(int fieldIndex) const;
    QVariant contextOldValue(int fieldIndex) const;
    bool setContextValue(int fieldIndex, const QVariant& value);
    bool notifying();
    void emitChanged();
    void emitScrolled(int distance);
    void emitRecordChanged(TField* field);
    void emitStateChanged();
    void emitRowChanged(int row);
    void setState(State state);
    bool moveTo(int index);
    void positionAtFirst();

    Connection* m_connection = nullptr;
    QString m_commandText;
    QVariantList m_params;
    QString m_keyField;
    QString m_baseTable;
    QString m_baseKeyColumn;
    QHash<QString, QString> m_columnMap; // lower-case field name -> base column
    bool m_readOnly = false;
    bool m_fetchAll = false;
    int m_pageSize = 200;
    std::vector<std::unique_ptr<TField>> m_fields;
    QString m_sortField;
    SortOrder m_sortOrder = SortOrder::None;
    QString m_filter;
    QVariantList m_filterParams;
    State m_state = State::Inactive;
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    std::unique_ptr<Impl> d;
};

} // namespace db
