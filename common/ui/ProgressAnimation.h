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
    const QString& FileName() const { return m_fileName; }

    void Start();
    void Stop();
    bool IsRunning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintSpinner(QPainter& painter);

    QMovie* m_movie = nullptr;
    QString m_fileName;
    QTimer m_spinnerTimer;
    int m_spinnerStep = 0;
};
