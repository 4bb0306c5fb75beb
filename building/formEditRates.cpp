/*
 * Edits a tax rate text as rows of lower bound, upper bound and rate, and turns the rows back into
 * text. Showing the dialog makes FormShow split RateText into rows; while the user types,
 * EditChange opens or closes the following rows; closing with OK runs FormCloseQuery, which checks
 * the rows and rebuilds RateText. Whether a row is in use is kept nowhere but in the hidden state
 * of its boxes. The caller sets RateText before showing the dialog and reads it after an accepted
 * close.
 */
#include "building/formEditRates.h"

#include "building/RateBands.h"
#include "common/core/FloatFormat.h"
#include "common/ui/AppMessageBox.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <optional>

TfrmEditRates* frmEditRates = nullptr;

namespace {

// Pixel layout of the rows: row 2, for example, starts at 66 + 2 * 25 = 116, and boxes 21 high
// leave a gap of 4.
constexpr int kTop = 66;
constexpr int kStep = 25;
constexpr int kBoxWidth = 100;
constexpr int kLeft[] = {8, 112, 216};
constexpr int kMargin = 8;
constexpr int kDesignWidth = 325;
constexpr int kButtonWidth = 90;
constexpr int kButtonGap = 8;

QString trimmed(const QLineEdit* edit) {
    return edit->text().trimmed();
}

// A number as the grids read what the user types (decimal comma or point, whatever the machine's
// locale), and plain enough for a rate text: digits with at most one decimal separator, no sign,
// blank, exponent or group separator.
bool readNumber(const QString& text, double& value) {
    const std::optional<double> number = ParseFloatText(text);
    // The hyphen and the semicolon are refused because they separate rate from bound and band from
    // band in the text; inside a number they would shift the split in FormShow. The output value
    // is left alone on failure.
    if (!number || !CheckRateText(text).isEmpty() || text.contains(u'-') || text.contains(u';')) return false;
    value = *number;
    return true;
}

} // namespace

TfrmEditRates::TfrmEditRates(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditRates"));
    setWindowTitle(QStringLiteral("Ставка налога"));
    lb1 = new QLabel(this);
    lb2 = new QLabel(this);
    lb3 = new QLabel(QStringLiteral("Ставка налога (%):"), this);
    // The rates' caption is wider than their boxes in most fonts: the dialog grows to show it
    // whole rather than cut it.
    const int rateCaptionWidth = std::max(kBoxWidth + kMargin, lb3->sizeHint().width());
    const int width = std::max(kDesignWidth, kLeft[2] + rateCaptionWidth + kMargin);
    setFixedWidth(width);
    for (int i = 0; QLabel* label : {lb1, lb2})
        label->setGeometry(kLeft[i++], 44, kBoxWidth + kMargin, 18);
    lb3->setGeometry(kLeft[2], 44, rateCaptionWidth, 18);
    Label1 = new QLabel(QStringLiteral("Параметр:"), this);
    Label1->setGeometry(kMargin, 12, 100, 20);
    cbParam = new QComboBox(this);
    cbParam->setObjectName(QStringLiteral("cbParam"));
    cbParam->addItems({QStringLiteral("Кадастровая стоимость"), QStringLiteral("Площадь")});
    cbParam->setGeometry(kLeft[1], 10, width - kLeft[1] - kMargin - 1, 22);
    for (int row = 0; row < kRows; ++row) {
        std::array<QLineEdit*, 3> boxes{};
        for (int c = 0; c < 3; ++c) {
            boxes[std::size_t(c)] = new QLineEdit(this);
            boxes[std::size_t(c)]->setGeometry(kLeft[c], kTop + kStep * row, kBoxWidth, 21);
            // Hidden explicitly, because the other methods ask isHidden to learn which rows are in
            // use.
            boxes[std::size_t(c)]->hide();
        }
        FromEdits[std::size_t(row)] = boxes[0];
        ToEdits[std::size_t(row)] = boxes[1];
        RateEdits[std::size_t(row)] = boxes[2];
        // A lower bound is always the previous row's upper bound.
        boxes[0]->setEnabled(false);
        boxes[0]->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
        boxes[0]->setObjectName(QStringLiteral("From%1").arg(row));
        boxes[1]->setObjectName(QStringLiteral("To%1").arg(row));
        boxes[2]->setObjectName(QStringLiteral("Rate%1").arg(row));
    }
    FromEdits[0]->setText(QStringLiteral("0"));
    Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    bbOk = new QPushButton(QStringLiteral("OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    cbParamSelect();
    FitHeight(0);

    // The signal activated reports only the user's choice, so FormShow, which sets the index
    // itself, calls cbParamSelect on its own.
    connect(cbParam, &QComboBox::activated, this, [this] { cbParamSelect(); });
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (!frmEditRates) frmEditRates = this;
}

TfrmEditRates::~TfrmEditRates() {
    if (frmEditRates == this) frmEditRates = nullptr;
}

// The handlers are taken off while code fills the edits, otherwise each setText or clear would
// enter EditChange again. Connecting twice without disconnecting between would run the handler
// twice per change, so callers keep the calls paired.
void TfrmEditRates::ConnectEdits(bool connected) {
    for (int row = 0; row < kRows; ++row)
        for (QLineEdit* edit : {ToEdits[std::size_t(row)], RateEdits[std::size_t(row)]}) {
            if (connected)
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
            else
                disconnect(edit, &QLineEdit::textChanged, this, nullptr);
        }
}

void TfrmEditRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // rereading RateText then would discard what the user has typed.
    if (!event->spontaneous()) FormShow();
}

void TfrmEditRates::ShowRow(int row, bool shown) {
    for (QLineEdit* edit : {FromEdits[std::size_t(row)], ToEdits[std::size_t(row)], RateEdits[std::size_t(row)]})
        edit->setVisible(shown);
}

// Uses isHidden rather than isVisible, which is also false for a box whose dialog is not on
// screen.
int TfrmEditRates::LastShownRow() const {
    int last = 0;
    for (int row = 0; row < kRows; ++row)
        if (!RateEdits[std::size_t(row)]->isHidden()) last = row;
    return last;
}

// Places the line and buttons under the given row: for row 0 the boxes end at 66 + 21 = 87 and the
// height is 147, and each further row adds 25.
void TfrmEditRates::FitHeight(int lastRow) {
    const int bottom = kTop + kStep * lastRow + 21;
    const int right = width() - kMargin - 1;
    Line->setGeometry(kMargin, bottom + 12, right - kMargin, 2);
    BitBtn2->setGeometry(right - kButtonWidth, bottom + 22, kButtonWidth, 26);
    bbOk->setGeometry(right - 2 * kButtonWidth - kButtonGap, bottom + 22, kButtonWidth, 26);
    setFixedHeight(bottom + 60);
}

// Reads "КС: 0,1-1000; 0,2" as two rows: from 0 to 1000 at 0,1, then from 1000 with no upper bound
// at 0,2. The rate stands before the hyphen and the upper bound after it.
void TfrmEditRates::FormShow() {
    ConnectEdits(false);
    QString text = RateText.trimmed();
    // The prefix with its colon is three characters; the blank after it goes when the line is
    // trimmed. A text without a prefix leaves the parameter as it was last chosen.
    if (text.size() > 1) {
        if (text.startsWith(QStringLiteral("КС"))) {
            cbParam->setCurrentIndex(0);
            text.remove(0, 3);
        }
        if (text.startsWith(QStringLiteral("ПЛ"))) {
            cbParam->setCurrentIndex(1);
            text.remove(0, 3);
        }
    }
    // Numbers show as everywhere in the program, with the decimal comma.
    text.replace(u'.', kRussianNumbers.decimalSeparator);
    // Bands may be separated by semicolons or line breaks; both end up as line breaks before the
    // split.
    text.replace(u';', u'\n');
    QStringList lines = text.split(u'\n');
    // A final separator ends the last band; it starts none.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    for (int row = 0; row < kRows; ++row) {
        QLineEdit* from = FromEdits[std::size_t(row)];
        QLineEdit* to = ToEdits[std::size_t(row)];
        QLineEdit* rate = RateEdits[std::size_t(row)];
        // Splitting an empty text still gives one empty line, which must not count as a band.
        if (row < lines.size() && !(lines.size() == 1 && lines.first().trimmed().isEmpty())) {
            // Relies on the previous pass having filled that row's upper bound, so the rows have
            // to be processed in ascending order.
            from->setText(row == 0 ? QStringLiteral("0") : ToEdits[std::size_t(row - 1)]->text());
            to->clear();
            rate->clear();
            const QString line = lines.at(row).trimmed();
            const qsizetype hyphen = line.indexOf(u'-');
            if (hyphen >= 0) {
                to->setText(line.mid(hyphen + 1, 20).trimmed());
                rate->setText(line.left(hyphen).trimmed());
            } else {
                rate->setText(line);
            }
            ShowRow(row, true);
        } else {
            from->clear();
            to->clear();
            rate->clear();
            // The first row stays visible even without a band, so there is a place to type.
            ShowRow(row, row == 0);
        }
    }
    cbParamSelect();
    FitHeight(LastShownRow());
    ConnectEdits(true);
}

void TfrmEditRates::cbParamSelect() {
    const bool cost = cbParam->currentIndex() != 1;
    lb1->setText(cost ? QStringLiteral("От (руб):") : QStringLiteral("От (м2):"));
    lb2->setText(cost ? QStringLiteral("До (руб):") : QStringLiteral("До (м2):"));
}

// A changed upper bound decides whether the next row exists; a changed rate matches no row in the
// loop and only reaches the check for OK. The last row is left out of the loop because no row
// follows it.
void TfrmEditRates::EditChange(QLineEdit* sender) {
    ConnectEdits(false);
    for (int r = 0; r + 1 < kRows; ++r) {
        if (sender != ToEdits[std::size_t(r)]) continue;
        if (sender->text().trimmed().isEmpty()) {
            // Without an upper bound this band is the last one, so all later rows are emptied as
            // well as hidden, and old values cannot return when a row reopens.
            for (int after = r + 1; after < kRows; ++after) {
                for (QLineEdit* edit :
                     {FromEdits[std::size_t(after)], ToEdits[std::size_t(after)], RateEdits[std::size_t(after)]})
                    edit->clear();
                ShowRow(after, false);
            }
        } else {
            // Read before ShowRow changes it. A row already in use keeps its own bound and rate
            // and gets only the new lower bound; a newly opened one starts empty, which disables
            // OK until its rate is typed.
            const bool hidden = RateEdits[std::size_t(r + 1)]->isHidden();
            FromEdits[std::size_t(r + 1)]->setText(sender->text());
            if (hidden) {
                ToEdits[std::size_t(r + 1)]->clear();
                RateEdits[std::size_t(r + 1)]->clear();
                ShowRow(r + 1, true);
            }
        }
        FitHeight(LastShownRow());
    }
    bool rates = true;
    for (int row = 0; row < kRows; ++row)
        if (!RateEdits[std::size_t(row)]->isHidden() && trimmed(RateEdits[std::size_t(row)]).isEmpty()) rates = false;
    bbOk->setEnabled(rates);
    ConnectEdits(true);
}

// RateText is assigned only after all checks pass, so a refused or cancelled close leaves the old
// text. Each failure returns at once, and a wrong number puts the focus in its edit.
bool TfrmEditRates::FormCloseQuery() {
    double previous = 0;
    int shown = 0;
    for (int row = 0; row < kRows; ++row) {
        QLineEdit* rate = RateEdits[std::size_t(row)];
        QLineEdit* to = ToEdits[std::size_t(row)];
        if (rate->isHidden()) continue;
        ++shown;
        double value = 0;
        if (!readNumber(trimmed(rate), value)) {
            AppMessageBox(QStringLiteral("Введите правильно дробное число!!!"), AppMsg::Error);
            rate->setFocus();
            return false;
        }
        if (!trimmed(to).isEmpty()) {
            double bound = 0;
            if (!readNumber(trimmed(to), bound)) {
                AppMessageBox(QStringLiteral("Введите правильно дробное число!!!"), AppMsg::Error);
                to->setFocus();
                return false;
            }
            // Bounds must rise strictly, starting above 0: after 1000, another 1000 is refused.
            if (!(bound > previous)) {
                AppMessageBox(QStringLiteral("Задайте число, больше предыдущего!!!"), AppMsg::Error);
                to->setFocus();
                return false;
            }
            previous = bound;
        }
    }
    QString text;
    // A single rate is written bare, as "0,1"; the parameter matters only when there are bands to
    // tell apart.
    if (shown >= 2) text = cbParam->currentIndex() == 1 ? QStringLiteral("ПЛ: ") : QStringLiteral("КС: ");
    for (int row = 0; row < kRows; ++row) {
        if (RateEdits[std::size_t(row)]->isHidden()) continue;
        const QString bound = trimmed(ToEdits[std::size_t(row)]);
        text += trimmed(RateEdits[std::size_t(row)]);
        // With 0,1 up to 1000 and then 0,2 the text grows to "КС: 0,1-1000; " and ends as "КС:
        // 0,1-1000; 0,2". A bound in the last row leaves a final separator, which FormShow drops.
        if (!bound.isEmpty()) text += u'-' + bound + QStringLiteral("; ");
    }
    // A band without a bound before the last one would leave the next band without a lower bound.
    if (const QString why = CheckRateText(text); !why.isEmpty()) {
        AppMessageBox(why, AppMsg::Error);
        return false;
    }
    RateText = RateTextWithComma(text);
    return true;
}

void TfrmEditRates::done(int result) {
    // Only an accepted close is checked, so cancelling works even with wrong numbers in the edits.
    if (result == QDialog::Accepted && !FormCloseQuery()) return;
    QDialog::done(result);
}
