#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "О Программе": the program's title, version and contact address.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `version` is the program's compiled-in four-part version ("2.1.0.57").
    TAboutBox(const QString& title, const QString& version, QWidget* parent = nullptr);

    // "Версия программы: 2.1 (сборка 57)" for "2.1.0.57": major, minor and build; the third
    // number never shows. "Версия: " when the text is no four-part version.
    static QString VersionLine(const QString& version);

    static inline const QString ContactEmail = QStringLiteral("support@pratina.example");

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* leEmail = nullptr;
    QPushButton* OKButton = nullptr;
};

extern TAboutBox* AboutBox;
