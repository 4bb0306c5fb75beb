#pragma once

#include <QWidget>

class QLabel;

// The window that stands in front while the region's address tree and the tabs load. It exists
// only during a loading: created on demand, closed and freed by the main window's timer.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    // description: what the program is, in smaller letters under the title.
    TfrmSplash(const QString& title, const QString& description, QWidget* parent = nullptr);
    ~TfrmSplash() override;

    static constexpr int kLineCount = 4;

    // Line 1..4; other numbers are ignored. Repaints at once so the text shows during the load.
    void SetLine(int line, const QString& text);
    QString Line(int line) const;

    QLabel* lbTitle = nullptr;
    QLabel* lbDescription = nullptr;
    QLabel* st1 = nullptr;
    QLabel* st2 = nullptr;
    QLabel* st3 = nullptr;
    QLabel* st4 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* LineLabel(int line) const;
};

// The splash of the loading under way; null at all other times.
extern TfrmSplash* frmSplash;

// Writes a line of the splash, creating and showing the window (with the hourglass cursor) when
// there is none; a new window says under the program's title what the program is.
void ShowSplashLine(int line, const QString& text, const QString& description = QString());

// Closes and frees the splash when there is one; true when there was.
bool CloseSplash();
