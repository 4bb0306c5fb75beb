#pragma once

#include <QTimer>
#include <QWidget>

class QMovie;

// The moving picture of the progress dialog: an animated image file when one was found,
// otherwise a spinner of dots drawn here. It moves only between Start and Stop.
class ProgressAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ProgressAnimation(QWidget* parent = nullptr);

    // Plays `path` from now on; false (and the spinner stays) when it is no readable animation.
    bool Open(const QString& path);
    const QString& FileName() const { return fileName_; }

    void Start();
    void Stop();
    bool IsRunning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintSpinner(QPainter& painter);

    QMovie* movie_ = nullptr;
    QString fileName_;
    QTimer spinnerTimer_;
    int spinnerStep_ = 0;
};
