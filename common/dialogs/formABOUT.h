#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

// What one program's about box says.
struct TAboutTexts {
    QString title;
    // The program's compiled-in four-part version ("2.1.0.57").
    QString version;
    // What the program is, a line each.
    QStringList information;
    // Where its users write to.
    QString contactEmail;
};

// "О Программе": the program's title, version, what it is and its contact address.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(const TAboutTexts& texts, QWidget* parent = nullptr);

    // "Версия программы: 2.1 (сборка 57)" for "2.1.0.57": major, minor and build; the third
    // number never shows. "Версия: " when the text is no four-part version.
    static QString VersionLine(const QString& version);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QList<QLabel*> Information;
    QLabel* leEmail = nullptr;
    QPushButton* OKButton = nullptr;
};

extern TAboutBox* AboutBox;
