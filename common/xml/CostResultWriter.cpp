/*
 * Turns a stream of plot rows into a tree of regions, districts, blocks and parcels, and hands the
 * tree to the part-file writer each time a part is due. The remembered region number, district key
 * and block key tell Add which elements are still open, so it does not search the tree and relies
 * on the caller's row order. Finish must follow the last Add, or the last part stays unwritten.
 */
#include "common/xml/CostResultWriter.h"

#include "common/core/CadastralNo.h"
#include "common/core/DateFormat.h"
#include "common/core/FloatFormat.h"
#include "common/xml/XMLPartFiles.h"

namespace {

// The display format of the project, with every optional digit made a required one.
QString ExportPicture(QString picture) {
    return picture.replace(u'#', u'0');
}

void SetCost(const TXMLWriteNode& element, const QString& picture, double value, const char* unit) {
    element.SetAttribute("Value", FormatFloat(picture, value, kCNumbers));
    element.SetAsciiAttribute("Unit", unit, std::uint32_t(std::strlen(unit)));
}

CostResultGroup GroupOf(const CostResultRow& row) {
    return {row.DateSaveXML, row.DocNoXML, row.DocNameXML, row.DocDateXML};
}

} // namespace

CostResultWriter::CostResultWriter(const XMLExportProject& project, XMLPartFiles& files, bool byDates,
                                   Limits limits)
    : m_project(project), m_files(files), m_byDates(byDates), m_limits(limits) {
    const CostFormats formats = GetCostFormats(project.LenSCCost, project.LenCost);
    m_scPicture = ExportPicture(formats.specificCost);
    m_costPicture = ExportPicture(formats.cost);
}

void CostResultWriter::StartDocument(const CostResultRow* row, const QString& region) {
    m_document = STD_Cadastral_Cost2::NewLandValuation();
    if (m_byDates) {
        m_group = row ? GroupOf(*row) : CostResultGroup{};
        // A group without a date (a run without plots) has no date in its file names either.
        m_dateSuffix = m_group.DateSaveXML ? u'_' + FormatDate(QStringLiteral("yyyy-mm-dd"), *m_group.DateSaveXML)
                                           : QString();
    }
    FillCostEDocument(m_document, m_project, m_byDates ? &m_group : nullptr);
    m_seriesRegion = region;
    AddRegion(region);
}

void CostResultWriter::AddRegion(const QString& region) {
    m_region = m_document.Package().Federal().Cadastral_Regions().Add();
    m_region.SetCadastralNumber(region);
    m_regionNumber = region;
    // The district and block handles still point into the previous region; with both keys empty,
    // the comparisons in Add open new elements under this one.
    m_districtKey.clear();
    m_blockKey.clear();
}

void CostResultWriter::WritePart() {
    m_files.Write(*m_document.Document(), m_seriesRegion, m_dateSuffix);
}

bool CostResultWriter::Add(const CostResultRow& row) {
    auto parts = SplitCadastralNo(row.CadastralNo2);
    if (!parts) parts = SplitCadastralNo(row.CadastralNo);
    if (!parts) return false;
    const auto& [p1, p2, p3, p4] = *parts;

    if (m_document.IsNull()) StartDocument(&row, p1);
    // Between checks the size counts as 0, which is below both default limits. The counter runs on
    // across parts: with checkEvery at 2500 the document is measured before plots 1, 2501, 5001
    // and so on. checkEvery must not be 0, as it is a divisor here.
    const qint64 measured = m_counter % m_limits.checkEvery == 0 ? m_document.Document()->Length() : 0;
    const bool regionChanged = p1 != m_regionNumber;
    const bool partDue = (regionChanged && (m_project.DivideXMLReg || measured >= m_limits.regionLimit)) ||
                         measured > m_limits.partLimit || (m_byDates && row.DateSaveXML != m_group.DateSaveXML);
    if (partDue) {
        WritePart();
        // StartDocument already opens the row's region, so AddRegion stays in the else branch;
        // running both would add the region twice.
        StartDocument(&row, p1);
    } else if (regionChanged) {
        AddRegion(p1);
    }

    const QString districtKey = p1 + u':' + p2;
    if (districtKey != m_districtKey) {
        m_districtKey = districtKey;
        m_district = m_region.Cadastral_Districts().Add();
        m_district.SetCadastralNumber(districtKey);
        m_blockKey.clear(); // a block opens anew under its new district
    }
    // A row without a block takes it from its number: 12:34:0000005:67 gives the block
    // 12:34:0000005.
    const QString blockKey = row.CadastralBlock.isEmpty() ? districtKey + u':' + p3 : row.CadastralBlock;
    if (blockKey != m_blockKey) {
        m_blockKey = blockKey;
        const auto block = m_district.Cadastral_Blocks().Add();
        block.SetCadastralNumber(blockKey);
        m_parcels = block.AddChild("Parcels");
    }

    const TXMLWriteNode parcel = m_parcels.AddChild("Parcel");
    parcel.SetAttribute("CadastralNumber", districtKey + u':' + p3 + u':' + p4);
    const TXMLWriteNode payments = parcel.ChildNode("Ground_Payments");
    SetCost(payments.ChildNode("Specific_CadastralCost"), m_scPicture, row.NewSCCost, "1002");
    SetCost(payments.ChildNode("CadastralCost"), m_costPicture, row.NewCost, "383");
    ++m_counter;
    ++m_added;
    return true;
}

void CostResultWriter::Finish() {
    if (m_document.IsNull()) StartDocument(nullptr, QString());
    WritePart();
    // Back to the null state, from which a further Add would start a new document.
    m_document = {};
}
