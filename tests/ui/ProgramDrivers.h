#pragma once

// Helpers of the program tests (land and building): answering the program's modal dialogs from a
// timer, as a person at the screen would, and reading a project file behind the program's back.

#include "common/db/Connection.h"
#include "common/dialogs/formLogin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// Runs a helper that checks with QVERIFY or QCOMPARE and ends the calling case when the helper
// failed, so that a failed start is reported instead of going on with no window.
#define STEP(helper)                                                                                         \
    do {                                                                                                     \
        helper;                                                                                              \
        if (QTest::currentTestFailed()) return;                                                              \
    } while (false)

// Answers every showing of a modal dialog of class T with `answer` (which closes it, or leaves it
// open to be answered again on the next look).
template <class T> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(T*, int call)> answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            answer(dialog, calls++);
        });
        timer_.start(10);
    }
    int calls = 0;

private:
    QTimer timer_;
};

struct Pair {
    QString name;
    QString password;
};

// Answers the login dialog with the pairs in order (the last one again when they run out).
inline std::unique_ptr<ModalDriver<TfrmLogin>> AnswerLogins(QList<Pair> pairs) {
    return std::make_unique<ModalDriver<TfrmLogin>>([pairs](TfrmLogin* dialog, int call) {
        const Pair& pair = pairs.at(std::min(call, int(pairs.size()) - 1));
        dialog->edUser->setText(pair.name);
        dialog->edPassword->setText(pair.password);
        dialog->bbOk->click();
    });
}

// A column of the project row of the database file at path.
inline QVariant ReadProjectValue(const QString& path, const QString& column) {
    db::Connection connection(path, db::OpenMode::ReadOnly);
    return connection.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ProjectData"));
}
