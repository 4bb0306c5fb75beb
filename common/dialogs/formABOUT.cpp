/*
 * Builds the about dialog from the texts the program passes in: an icon beside a column of lines,
 * with the OK button below. The constructor makes all the controls first and arranges them
 * afterwards, and the version line is worked out separately from the raw version string.
 */
#include "common/dialogs/formABOUT.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox* AboutBox = nullptr;

QString TAboutBox::VersionLine(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4) return QStringLiteral("Версия: ");
    ushort numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toUShort(&ok);
        if (!ok) return QStringLiteral("Версия: ");
    }
    return QStringLiteral("Версия программы: %1.%2 (сборка %3)")
        .arg(numbers[0])
        .arg(numbers[1])
        .arg(numbers[3]);
}

TAboutBox::TAboutBox(const TAboutTexts& texts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О Программе \"") + texts.title + QStringLiteral("\""));
    // Takes the question mark button off the title bar, where Qt would otherwise put it on
    // Windows.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    ProductName = new QLabel(texts.title, this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);
    Version = new QLabel(VersionLine(texts.version), this);
    for (const QString& line : texts.information)
        Information << new QLabel(line, this);
    leEmail = new QLabel(this);
    // Both %1 marks take the same address, once as the link's target and once as its visible text.
    leEmail->setText(QStringLiteral("Связь с разработчиками: <a href=\"mailto:%1\" "
                                    "style=\"color:blue; text-decoration:underline\">%1</a>")
                         .arg(texts.contactEmail));
    leEmail->setTextFormat(Qt::RichText);
    leEmail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    leEmail->setCursor(Qt::PointingHandCursor);
    // The label does not open links by itself unless told to; it only emits the signal, so the
    // mail program is started from here.
    connect(leEmail, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    // The information lines stand between the version and the contact line in the order given;
    // with none, those two simply follow each other.
    for (QLabel* line : QList<QLabel*>{ProductName, Version} + Information + QList<QLabel*>{leEmail})
        text->addWidget(line);
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // Ties the dialog to the size its contents ask for, so it fits texts of any length and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
