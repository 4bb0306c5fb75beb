#pragma once

#include <QString>

#include <optional>

// What the XML exports read of the project's settings row, copied when an export starts so that
// the worker never touches the GUI thread's dataset.
struct XMLExportProject {
    QString KLADR;
    std::optional<double> Date; // day numbers; empty when the column is empty
    std::optional<double> DateDoc;
    QString NDoc;
    QString NameDoc;
    QString SenderKod;
    QString SenderName;
    QString Appointment;
    QString FIO;
    QString EMail;
    QString Telephone;
    QString RecipientKod;
    QString RecipientName;
    int LenSCCost = 2;
    int LenCost = 2;
    bool DivideXMLReg = false;
    // The date picture with the Russian letters Г, М, Д; "ГГГГ-ММ-ДД" when empty.
    QString XMLDateFmt;
    // The day of the export: the upload date of the header and the date of the file names.
    double Today = 0;

    // A day in the date picture; the empty text for a missing date.
    QString XMLDate(std::optional<double> day) const;
};

// The document values of a by-dates group: those of its first plot.
struct CostResultGroup {
    std::optional<double> DateSaveXML;
    QString DocNoXML;
    QString DocNameXML;
    std::optional<double> DocDateXML;
};

namespace STD_Cadastral_Cost2 {
class TXMLLandValuation;
}
namespace Cadastral_Cost_Dictionary {
class TXMLCadastral_Cost_Dictionary;
}

// Fills the header (eDocument with its sender and recipient) and the Federal number of a new
// cost-result document; a group, when given, supplies the document's date and number.
void FillCostEDocument(const STD_Cadastral_Cost2::TXMLLandValuation& document, const XMLExportProject& project,
                       const CostResultGroup* group);

// Fills the header (eDocument with its sender and recipient) of a new cost dictionary document.
void FillDictionaryEDocument(const Cadastral_Cost_Dictionary::TXMLCadastral_Cost_Dictionary& document,
                             const XMLExportProject& project);
