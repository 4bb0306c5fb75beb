/*
 * Fills the headers of new export documents from the project's settings. Each of the two fill
 * functions sets its own code type and version, then hands its header to one template for the
 * sender and recipient, which needs only that both header types have the same setter names. Dates
 * reach the document as text made by XMLDate.
 */
#include "common/xml/XMLExportHeader.h"

#include "common/core/DateFormat.h"
#include "common/xml/Cadastral_Cost_Dictionary.h"
#include "common/xml/STD_Cadastral_Cost2.h"

QString XMLExportProject::XMLDate(std::optional<double> day) const {
    if (!day) return {};
    // A picture of blanks alone counts as empty.
    const QString picture = XMLDateFmt.trimmed().isEmpty() ? QStringLiteral("ГГГГ-ММ-ДД") : XMLDateFmt;
    return FormatDate(XMLDateFormatToPattern(picture), *day);
}

namespace {

// The sender and recipient are alike in both documents; the sender comes first.
template <class Header> void FillParties(const Header& header, const XMLExportProject& project) {
    const auto sender = header.Sender();
    sender.SetKod(project.SenderKod);
    sender.SetName(project.SenderName);
    // Today is a plain number, so unlike the optional dates it never gives the empty text; left at
    // its default it would be written as day 0.
    sender.SetDate_Upload(project.XMLDate(project.Today));
    sender.SetAppointment(project.Appointment);
    sender.SetFIO(project.FIO);
    sender.SetE_Mail(project.EMail);
    sender.SetTelephone(project.Telephone);
    const auto recipient = header.Recipient();
    recipient.SetKod(project.RecipientKod);
    recipient.SetName(project.RecipientName);
}

} // namespace

void FillCostEDocument(const STD_Cadastral_Cost2::TXMLLandValuation& document, const XMLExportProject& project,
                       const CostResultGroup* group) {
    const auto header = document.eDocument();
    header.SetCodeType(u"004");
    // A group replaces all four values together: one it lacks is written empty and is not taken
    // from the project.
    if (group) {
        header.SetDate(project.XMLDate(group->DateSaveXML));
        header.SetN_doc(group->DocNoXML);
        header.SetName_Doc(group->DocNameXML);
        header.SetDate_Doc(project.XMLDate(group->DocDateXML));
    } else {
        header.SetDate(project.XMLDate(project.Date));
        header.SetN_doc(project.NDoc);
        header.SetName_Doc(project.NameDoc);
        header.SetDate_Doc(project.XMLDate(project.DateDoc));
    }
    header.SetVersion(u"02");
    FillParties(header, project);
    document.Package().Federal().SetCadastralNumber(u"00");
}

void FillDictionaryEDocument(const Cadastral_Cost_Dictionary::TXMLCadastral_Cost_Dictionary& document,
                             const XMLExportProject& project) {
    const auto header = document.eDocument();
    header.SetCodeType(u"004");
    header.SetVersion(u"03");
    FillParties(header, project);
}
