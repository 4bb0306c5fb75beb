#pragma once

#include "common/exchange/MapService.h"

#include <QDialog>
#include <QVariant>

#include <deque>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class TDataSet;
}

// The dialog "Обновление информации с Росреестра" of both programs: the stored values of the
// current row of a tab (left), what the public cadastral map service reports for its cadastral
// number (right), and a check box "->" per line that allows the line to be replaced. "Следующий"
// walks the tab's rows, "Заменить" writes the ticked values of the shown row and moves on,
// "Заменить все" does so to the last row, with its progress under the boxes and the button as its
// stop. Requests run in the background: the window never waits for the service.
//
// A program says which dataset and table it works on, how a row and a reply are shown and where
// the request format comes from; the rest is here.
class TfrmMapService : public QDialog {
    Q_OBJECT
public:
    // One line of the comparison: the stored field on the left, the service's value on the right.
    // value is what a replacement writes to column: the service's value read and checked (null:
    // nothing to write). A hinted line's boxes show their text as their hint.
    struct Line {
        QString name;
        QString field;
        bool hinted = false;
        QLineEdit* left = nullptr;
        QCheckBox* check = nullptr;
        QLineEdit* right = nullptr;
        QString column;
        int width = 0; // a text column's width; 0 for a number
        QVariant value;
    };

    TfrmMapService(QSize clientSize, QWidget* parent = nullptr);
    ~TfrmMapService() override;

    QLineEdit* edCadastralNo = nullptr;
    QProgressBar* pb = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btReplace = nullptr;
    QPushButton* btReplaceAll = nullptr;
    MapServiceRequest* Request = nullptr;

    void FormShow();
    void btNextClick();
    void btReplaceClick();
    void btReplaceAllClick();
    void btCancelClick();

    // The line of a name, nullptr when there is none.
    Line* FindLine(const QString& name);
    bool IsReplaceAllRunning() const { return m_running; }
    bool IsQuerying() const;
    // Rows written by the last (or the running) "Заменить все".
    int UpdatedCount() const { return m_updated; }

protected:
    // A line with its label; its boxes are named "ed" + name, "cb" + name and "ed" + name + "2".
    Line& AddLine(const QString& label, const QString& name, const QString& field, const QString& column,
                  int width, bool hinted = false);

    // What a program supplies.
    virtual db::TDataSet* DataSet() const = 0;
    virtual QString BaseTable() const = 0;
    // "Ошибка при получении информации по участку: " (or "по объекту: ").
    virtual QString RequestFailureText() const = 0;
    // The request format; throws std::runtime_error with the user's message when it cannot be had.
    virtual QString LoadRequestFormat() = 0;
    // The left boxes from the current row of DataSet(): each line's field as its text.
    virtual void ShowStoredValues();
    virtual QString StoredText(const Line& line) const;
    // The right boxes and the lines' values from a reply.
    virtual void ShowServiceValues(const QString& reply) = 0;
    // The tab shows the written values again, at the same row.
    virtual void ReloadTab() = 0;
    virtual bool MayWrite() const = 0;
    // The right boxes emptied: nothing of an earlier row can be written to the next.
    virtual void ClearServiceValues();

    static void SetBoxText(QLineEdit* box, const QString& text, bool hint);
    std::deque<Line>& Lines() { return m_lines; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowCurrent();
    void QueryService();
    void ServiceReplied(const QString& text);
    void ServiceFailed(const QString& message);
    // Writes the shown row and moves to the next; false when the user stops (or the row cannot
    // be left). last: the run's last row, or a single replacement.
    bool ReplaceCurrent(bool single);
    bool WriteShownRow();
    void ContinueReplaceAll();
    void FinishReplaceAll();
    void UpdateButtons();

    QGridLayout* m_grid = nullptr;
    QSize m_clientSize;
    bool m_sized = false;
    std::deque<Line> m_lines;
    QString m_format;
    QVariant m_shownKey;   // the row the left boxes show
    QString m_shownDatabase;
    QVariant m_queriedKey; // the row of the running request
    QVariant m_replyKey;   // the row the right boxes belong to (null: none)
    bool m_running = false;
    bool m_stop = false;
    bool m_atEnd = false;
    int m_updated = 0;
};
