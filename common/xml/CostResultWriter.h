#pragma once

#include "common/xml/STD_Cadastral_Cost2.h"
#include "common/xml/XMLExportHeader.h"

#include <QString>

#include <optional>

class XMLPartFiles;

// One plot (or object) of the cost results, as the export reads it.
struct CostResultRow {
    QString CadastralNo;  // normalised
    QString CadastralNo2; // as typed or imported
    QString CadastralBlock;
    std::optional<double> DateSaveXML;
    QString DocNoXML;
    QString DocNameXML;
    std::optional<double> DocDateXML;
    double NewSCCost = 0; // an empty value counts as 0
    double NewCost = 0;
};

// Writes the cost results of plots given one by one, in the order of their blocks and numbers
// (by dates: of their dates first), as LandValuation documents split into part files. Plots are
// grouped by cadastral region, district and block; a new element opens whenever a key differs
// from the previous plot's, so a key that comes back opens a new element with the same number.
//
// A new part starts when the document has grown beyond partLimit characters, when a new region
// comes and the regions go to separate files (or the document is beyond regionLimit), and, by
// dates, at each new date. The size is looked at only every checkEvery plots, so that where the
// parts end depends only on the plots and these figures.
class CostResultWriter {
public:
    struct Limits {
        int checkEvery = 2500;
        qint64 regionLimit = 4000000;
        qint64 partLimit = 4500000;
    };

    CostResultWriter(const XMLExportProject& project, XMLPartFiles& files, bool byDates, Limits limits);
    CostResultWriter(const XMLExportProject& project, XMLPartFiles& files, bool byDates)
        : CostResultWriter(project, files, byDates, Limits{}) {}

    // Adds a plot. Its number is the four parts of CadastralNo2, or of CadastralNo when the typed
    // number is not four parts; false (nothing written) when neither is.
    bool Add(const CostResultRow& row);
    // Writes the document in progress as the last part file; a run without plots still gives one
    // file with the header and an empty region.
    void Finish();

    int Added() const { return m_added; }

private:
    void StartDocument(const CostResultRow* row, const QString& region);
    void AddRegion(const QString& region);
    void WritePart();

    const XMLExportProject& m_project;
    XMLPartFiles& m_files;
    const bool m_byDates;
    const Limits m_limits;
    QString m_scPicture;
    QString m_costPicture;

    STD_Cadastral_Cost2::TXMLLandValuation m_document;
    STD_Cadastral_Cost2::TXMLtCadastral_Region m_region;
    STD_Cadastral_Cost2::TXMLtCadastr_District m_district;
    TXMLWriteNode m_parcels;
    QString m_regionNumber;
    QString m_seriesRegion; // the region the document's file is named after
    QString m_districtKey;
    QString m_blockKey;
    CostResultGroup m_group;
    QString m_dateSuffix;
    int m_counter = 0;
    int m_added = 0;
};
