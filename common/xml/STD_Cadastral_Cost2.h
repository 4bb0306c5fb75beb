/*
 * Describes the element tree of a cost-result document as one macro table, from which XMLW_MODEL
 * makes the classes that write it. The table takes its row macros as parameters, so a row states
 * only the owning element, the tag and, for children and items, the class that stands behind the
 * tag. The way down to a plot runs through Package and Federal, then regions, districts and
 * blocks, each of these three levels wrapped in a container element that holds the repeated items.
 * Parcels serves both a district and a block, so a plot can hang from either. NewLandValuation
 * starts a document.
 */
#pragma once

#include "common/xml/XMLWriteModel.h"

// The document of cost results (document element LandValuation): the header with its sender and
// recipient, and the plots grouped by cadastral region, district and block. Only written; the
// content of a Parcel is built with the generic node operations.
namespace STD_Cadastral_Cost2 {

// clang-format off
#define LAND_VALUATION_MODEL(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST) \
    ELEMENT(LandValuation) \
        CHILD(LandValuation, eDocument, LandValuation_eDocument) \
        CHILD(LandValuation, Package, LandValuation_Package) \
    END(LandValuation) \
    ELEMENT(LandValuation_eDocument) \
        ATTR(LandValuation_eDocument, CodeType) \
        ATTR(LandValuation_eDocument, Date) \
        ATTR(LandValuation_eDocument, N_doc) \
        ATTR(LandValuation_eDocument, Name_Doc) \
        ATTR(LandValuation_eDocument, Date_Doc) \
        ATTR(LandValuation_eDocument, Version) \
        CHILD(LandValuation_eDocument, Sender, LandValuation_eDocument_Sender) \
        CHILD(LandValuation_eDocument, Recipient, LandValuation_eDocument_Recipient) \
    END(LandValuation_eDocument) \
    ELEMENT(LandValuation_eDocument_Sender) \
        ATTR(LandValuation_eDocument_Sender, Kod) \
        ATTR(LandValuation_eDocument_Sender, Name) \
        ATTR(LandValuation_eDocument_Sender, Date_Upload) \
        ATTR(LandValuation_eDocument_Sender, Appointment) \
        ATTR(LandValuation_eDocument_Sender, FIO) \
        ATTR(LandValuation_eDocument_Sender, E_Mail) \
        ATTR(LandValuation_eDocument_Sender, Telephone) \
    END(LandValuation_eDocument_Sender) \
    ELEMENT(LandValuation_eDocument_Recipient) \
        ATTR(LandValuation_eDocument_Recipient, Kod) \
        ATTR(LandValuation_eDocument_Recipient, Name) \
    END(LandValuation_eDocument_Recipient) \
    ELEMENT(LandValuation_Package) \
        CHILD(LandValuation_Package, Federal, LandValuation_Package_Federal) \
    END(LandValuation_Package) \
    ELEMENT(LandValuation_Package_Federal) \
        ATTR(LandValuation_Package_Federal, CadastralNumber) \
        CHILD(LandValuation_Package_Federal, Cadastral_Regions, LandValuation_Package_Federal_Cadastral_Regions) \
    END(LandValuation_Package_Federal) \
    ELEMENT(LandValuation_Package_Federal_Cadastral_Regions) \
        ITEMS(LandValuation_Package_Federal_Cadastral_Regions, Cadastral_Region, tCadastral_Region) \
    END(LandValuation_Package_Federal_Cadastral_Regions) \
    ELEMENT(tCadastral_Region) \
        ATTR(tCadastral_Region, CadastralNumber) \
        CHILD(tCadastral_Region, Cadastral_Districts, tCadastral_Region_Cadastral_Districts) \
    END(tCadastral_Region) \
    ELEMENT(tCadastral_Region_Cadastral_Districts) \
        ITEMS(tCadastral_Region_Cadastral_Districts, Cadastral_District, tCadastr_District) \
    END(tCadastral_Region_Cadastral_Districts) \
    ELEMENT(tCadastr_District) \
        ATTR(tCadastr_District, CadastralNumber) \
        CHILD(tCadastr_District, Cadastral_Blocks, tCadastr_District_Cadastral_Blocks) \
        CHILD(tCadastr_District, Parcels, Parcels) \
    END(tCadastr_District) \
    ELEMENT(tCadastr_District_Cadastral_Blocks) \
        ITEMS(tCadastr_District_Cadastral_Blocks, Cadastral_Block, tCadastral_Block) \
    END(tCadastr_District_Cadastral_Blocks) \
    ELEMENT(tCadastral_Block) \
        ATTR(tCadastral_Block, CadastralNumber) \
        CHILD(tCadastral_Block, Parcels, Parcels) \
    END(tCadastral_Block) \
    ELEMENT(Parcels) \
        ITEMS(Parcels, Parcel, WriteNode) \
    END(Parcels)
// clang-format on

XMLW_MODEL(LAND_VALUATION_MODEL)

// A new, empty cost-result document.
inline IXMLLandValuation NewLandValuation() {
    // The names TXMLLandValuation and IXMLLandValuation come from expanding the LandValuation row
    // of the table, so renaming that row means changing this function as well. The string is the
    // tag of the document element and is passed separately from the class; nothing here ties the
    // two together, so they have to be kept in step by hand. The function is inline because it is
    // defined in a header that several source files may include.
    return NewXMLWriteDocument<TXMLLandValuation>("LandValuation");
}

} // namespace STD_Cadastral_Cost2
