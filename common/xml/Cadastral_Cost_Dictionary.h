/*
 * Describes the cost dictionary once, as a list of macro entries, and has XMLW_MODEL turn that
 * list into the classes the document is written through. An element type is a run from ELEMENT to
 * END whose ATTR, CHILD, MEMBER_LIST and ITEMS entries name its attributes and children. A
 * repeated child comes in two shapes: MEMBER_LIST names a list type that a separate LIST entry
 * ties to the item type, while ITEMS makes the element itself the collection. The CCD_ macros
 * shorten runs that recur, and NewCadastral_Cost_Dictionary gives the root from which the header
 * and the package are filled.
 */
#pragma once

#include "common/xml/XMLWriteModel.h"

// The cost dictionary document (document element Cadastral_Cost_Dictionary): the header with its
// sender and recipient, and a Package of up to eight sections, seven for the land categories and
// OKS for capital construction objects. Only written.
namespace Cadastral_Cost_Dictionary {

// Gives a type below Package its full name: CCD_P(Forest_Earth) is
// Cadastral_Cost_Dictionary_Package_Forest_Earth. The prefix and the section name keep apart types
// whose elements share a name, such as the District of Water_Earth and that of SOD_Earth. The
// argument may itself be a paste: in CCD_P(XMLW_CAT(S, _District)) the inner XMLW_CAT is expanded
// while it is still an argument, so the outer one joins finished names. Using ## on name right
// here would paste the unexpanded text instead. The tRealty types carry no such prefix, as the
// regions, districts, localities and blocks of OKS share them.
#define CCD_P(name) XMLW_CAT(Cadastral_Cost_Dictionary_Package_, name)

// A collection of Group items under its key attribute, and its Group type with the values the
// section's groups carry.
#define CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, T, Key)                                                    \
    ELEMENT(T) ATTR(T, Key) ITEMS(T, Group, XMLW_CAT(T, _Group)) END(T)
// The group type for sections whose groups carry a minimum beside the average: Agricultural_Earth
// and Industrial_Earth. Its parameter list must stay the same as that of CCD_GROUP, since
// CCD_DISTRICT_SECTION receives either name as GROUP and calls it with ELEMENT, END, ATTR and the
// type. T has to be the name CCD_COLLECTION derives for its items, the collection's name with
// _Group added: for Industrial_Earth, CCD_P(Industrial_Earth_District_Group) and
// CCD_P(Industrial_Earth_RegionRF_Group). With another suffix the collection would name an item
// type that no entry defines.
#define CCD_GROUP_WITH_MIN(ELEMENT, END, ATTR, T)                                                            \
    ELEMENT(T) ATTR(T, Value_Average) ATTR(T, Value_Min) ATTR(T, Code_Group) END(T)
// The group type without a minimum, used by Protected_Earth and Water_Earth through
// CCD_DISTRICT_SECTION and directly for the block, district and region groups of Settlement_Earth.
// That section is spelled out in the model because it has a list of cadastral blocks besides its
// districts. As an example of the section macro below, Water_Earth with CCD_GROUP becomes six
// types: the section itself, its _DistrictList, _District and _District_Group, then _RegionRF and
// _RegionRF_Group. District repeats and so goes through a list type; RegionRF is a single CHILD
// and needs none.
#define CCD_GROUP(ELEMENT, END, ATTR, T) ELEMENT(T) ATTR(T, Value_Average) ATTR(T, Code_Group) END(T)
// The district-and-region shape of the agricultural, industrial, protected and water sections.
#define CCD_DISTRICT_SECTION(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST, S, GROUP)                  \
    ELEMENT(CCD_P(S))                                                                                        \
        MEMBER_LIST(CCD_P(S), District, CCD_P(XMLW_CAT(S, _DistrictList)))                                   \
        CHILD(CCD_P(S), RegionRF, CCD_P(XMLW_CAT(S, _RegionRF)))                                             \
    END(CCD_P(S))                                                                                            \
    LIST(CCD_P(XMLW_CAT(S, _DistrictList)), District, CCD_P(XMLW_CAT(S, _District)))                         \
    CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, CCD_P(XMLW_CAT(S, _District)), Code_KLADR)                     \
    GROUP(ELEMENT, END, ATTR, CCD_P(XMLW_CAT(S, _District_Group)))                                           \
    CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, CCD_P(XMLW_CAT(S, _RegionRF)), Code_KLADR)                     \
    GROUP(ELEMENT, END, ATTR, CCD_P(XMLW_CAT(S, _RegionRF_Group)))
// Three value attributes, after an assignation code or not.
#define CCD_VALUES(ATTR, T) ATTR(T, Value_Min) ATTR(T, Value_Average) ATTR(T, Value_Max)
// A complete element of four attributes: for tRealty_Flat it gives ELEMENT, then ATTR for
// Assignation_Code, Value_Min, Value_Average and Value_Max, then END. CCD_VALUES gives just the
// three ATTR entries, so its user must put it between an ELEMENT and an END of the same type, as
// tRealty_Construction and tRealty_Uncompleted_Construction do. ELEMENT, END and ATTR are handed
// down as arguments because a macro body cannot see the parameters of the macro that uses it. An
// attribute added to CCD_VALUES reaches five types: these two, tRealty_Building, tRealty_Flat and
// the Flat of OKS_OKS.
#define CCD_CODED_VALUES(ELEMENT, END, ATTR, T) ELEMENT(T) ATTR(T, Assignation_Code) CCD_VALUES(ATTR, T) END(T)

// clang-format off
#define CADASTRAL_COST_DICTIONARY_MODEL(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST) \
    ELEMENT(Cadastral_Cost_Dictionary) \
        CHILD(Cadastral_Cost_Dictionary, eDocument, Cadastral_Cost_Dictionary_eDocument) \
        CHILD(Cadastral_Cost_Dictionary, Package, Cadastral_Cost_Dictionary_Package) \
    END(Cadastral_Cost_Dictionary) \
    ELEMENT(Cadastral_Cost_Dictionary_eDocument) \
        ATTR(Cadastral_Cost_Dictionary_eDocument, CodeType) \
        ATTR(Cadastral_Cost_Dictionary_eDocument, Version) \
        CHILD(Cadastral_Cost_Dictionary_eDocument, Sender, Cadastral_Cost_Dictionary_eDocument_Sender) \
        CHILD(Cadastral_Cost_Dictionary_eDocument, Recipient, Cadastral_Cost_Dictionary_eDocument_Recipient) \
    END(Cadastral_Cost_Dictionary_eDocument) \
    ELEMENT(Cadastral_Cost_Dictionary_eDocument_Sender) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, Kod) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, Name) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, Date_Upload) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, Appointment) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, FIO) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, E_Mail) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Sender, Telephone) \
    END(Cadastral_Cost_Dictionary_eDocument_Sender) \
    ELEMENT(Cadastral_Cost_Dictionary_eDocument_Recipient) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Recipient, Kod) \
        ATTR(Cadastral_Cost_Dictionary_eDocument_Recipient, Name) \
    END(Cadastral_Cost_Dictionary_eDocument_Recipient) \
    ELEMENT(Cadastral_Cost_Dictionary_Package) \
        CHILD(Cadastral_Cost_Dictionary_Package, Agricultural_Earth, CCD_P(Agricultural_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, SOD_Earth, CCD_P(SOD_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, Settlement_Earth, CCD_P(Settlement_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, Industrial_Earth, CCD_P(Industrial_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, Protected_Earth, CCD_P(Protected_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, Forest_Earth, CCD_P(Forest_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, Water_Earth, CCD_P(Water_Earth)) \
        CHILD(Cadastral_Cost_Dictionary_Package, OKS, CCD_P(OKS)) \
    END(Cadastral_Cost_Dictionary_Package) \
    CCD_DISTRICT_SECTION(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST, Agricultural_Earth, CCD_GROUP_WITH_MIN) \
    ELEMENT(CCD_P(SOD_Earth)) \
        MEMBER_LIST(CCD_P(SOD_Earth), SOD, CCD_P(SOD_Earth_SODList)) \
        MEMBER_LIST(CCD_P(SOD_Earth), District, CCD_P(SOD_Earth_DistrictList)) \
        MEMBER_LIST(CCD_P(SOD_Earth), RegionRF, CCD_P(SOD_Earth_RegionRFList)) \
    END(CCD_P(SOD_Earth)) \
    LIST(CCD_P(SOD_Earth_SODList), SOD, CCD_P(SOD_Earth_SOD)) \
    ELEMENT(CCD_P(SOD_Earth_SOD)) \
        ATTR(CCD_P(SOD_Earth_SOD), Code_KLADR) \
        ATTR(CCD_P(SOD_Earth_SOD), Name) \
        ATTR(CCD_P(SOD_Earth_SOD), Type) \
        ATTR(CCD_P(SOD_Earth_SOD), Value_Average) \
    END(CCD_P(SOD_Earth_SOD)) \
    LIST(CCD_P(SOD_Earth_DistrictList), District, CCD_P(SOD_Earth_District)) \
    ELEMENT(CCD_P(SOD_Earth_District)) \
        ATTR(CCD_P(SOD_Earth_District), Code_KLADR) \
        ATTR(CCD_P(SOD_Earth_District), Type) \
        ATTR(CCD_P(SOD_Earth_District), Value_Average) \
    END(CCD_P(SOD_Earth_District)) \
    LIST(CCD_P(SOD_Earth_RegionRFList), RegionRF, CCD_P(SOD_Earth_RegionRF)) \
    ELEMENT(CCD_P(SOD_Earth_RegionRF)) \
        ATTR(CCD_P(SOD_Earth_RegionRF), Code_KLADR) \
        ATTR(CCD_P(SOD_Earth_RegionRF), Type) \
        ATTR(CCD_P(SOD_Earth_RegionRF), Value_Average) \
    END(CCD_P(SOD_Earth_RegionRF)) \
    ELEMENT(CCD_P(Settlement_Earth)) \
        MEMBER_LIST(CCD_P(Settlement_Earth), Cadastral_Block, CCD_P(Settlement_Earth_Cadastral_BlockList)) \
        MEMBER_LIST(CCD_P(Settlement_Earth), District, CCD_P(Settlement_Earth_DistrictList)) \
        CHILD(CCD_P(Settlement_Earth), RegionRF, CCD_P(Settlement_Earth_RegionRF)) \
    END(CCD_P(Settlement_Earth)) \
    LIST(CCD_P(Settlement_Earth_Cadastral_BlockList), Cadastral_Block, CCD_P(Settlement_Earth_Cadastral_Block)) \
    CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, CCD_P(Settlement_Earth_Cadastral_Block), Cadastral_Number) \
    CCD_GROUP(ELEMENT, END, ATTR, CCD_P(Settlement_Earth_Cadastral_Block_Group)) \
    LIST(CCD_P(Settlement_Earth_DistrictList), District, CCD_P(Settlement_Earth_District)) \
    CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, CCD_P(Settlement_Earth_District), Code_KLADR) \
    CCD_GROUP(ELEMENT, END, ATTR, CCD_P(Settlement_Earth_District_Group)) \
    CCD_COLLECTION(ELEMENT, END, ATTR, ITEMS, CCD_P(Settlement_Earth_RegionRF), Code_KLADR) \
    CCD_GROUP(ELEMENT, END, ATTR, CCD_P(Settlement_Earth_RegionRF_Group)) \
    CCD_DISTRICT_SECTION(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST, Industrial_Earth, CCD_GROUP_WITH_MIN) \
    CCD_DISTRICT_SECTION(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST, Protected_Earth, CCD_GROUP) \
    ELEMENT(CCD_P(Forest_Earth)) \
        MEMBER_LIST(CCD_P(Forest_Earth), Forestry, CCD_P(Forest_Earth_ForestryList)) \
        CHILD(CCD_P(Forest_Earth), RegionRF, CCD_P(Forest_Earth_RegionRF)) \
    END(CCD_P(Forest_Earth)) \
    LIST(CCD_P(Forest_Earth_ForestryList), Forestry, CCD_P(Forest_Earth_Forestry)) \
    ELEMENT(CCD_P(Forest_Earth_Forestry)) \
        ATTR(CCD_P(Forest_Earth_Forestry), Code_KLADR) \
        ATTR(CCD_P(Forest_Earth_Forestry), Name) \
        ATTR(CCD_P(Forest_Earth_Forestry), Value_Average) \
    END(CCD_P(Forest_Earth_Forestry)) \
    ELEMENT(CCD_P(Forest_Earth_RegionRF)) \
        ATTR(CCD_P(Forest_Earth_RegionRF), Code_KLADR) \
        ATTR(CCD_P(Forest_Earth_RegionRF), Value_Average) \
    END(CCD_P(Forest_Earth_RegionRF)) \
    CCD_DISTRICT_SECTION(ELEMENT, END, ATTR, CHILD, MEMBER_LIST, ITEMS, LIST, Water_Earth, CCD_GROUP) \
    ELEMENT(CCD_P(OKS)) \
        MEMBER_LIST(CCD_P(OKS), RegionRF, CCD_P(OKS_RegionRFList)) \
        MEMBER_LIST(CCD_P(OKS), Cadastral_Block, CCD_P(OKS_Cadastral_BlockList)) \
        MEMBER_LIST(CCD_P(OKS), OKS, CCD_P(OKS_OKSList)) \
    END(CCD_P(OKS)) \
    LIST(CCD_P(OKS_RegionRFList), RegionRF, CCD_P(OKS_RegionRF)) \
    ELEMENT(CCD_P(OKS_RegionRF)) \
        ATTR(CCD_P(OKS_RegionRF), Code_KLADR) \
        MEMBER_LIST(CCD_P(OKS_RegionRF), Realty, tRealtyList) \
        MEMBER_LIST(CCD_P(OKS_RegionRF), District, CCD_P(OKS_RegionRF_DistrictList)) \
    END(CCD_P(OKS_RegionRF)) \
    LIST(CCD_P(OKS_RegionRF_DistrictList), District, CCD_P(OKS_RegionRF_District)) \
    ELEMENT(CCD_P(OKS_RegionRF_District)) \
        ATTR(CCD_P(OKS_RegionRF_District), Code_KLADR) \
        MEMBER_LIST(CCD_P(OKS_RegionRF_District), Realty, tRealtyList) \
        MEMBER_LIST(CCD_P(OKS_RegionRF_District), Locality, CCD_P(OKS_RegionRF_District_LocalityList)) \
    END(CCD_P(OKS_RegionRF_District)) \
    LIST(CCD_P(OKS_RegionRF_District_LocalityList), Locality, CCD_P(OKS_RegionRF_District_Locality)) \
    ELEMENT(CCD_P(OKS_RegionRF_District_Locality)) \
        ATTR(CCD_P(OKS_RegionRF_District_Locality), Code_KLADR) \
        ITEMS(CCD_P(OKS_RegionRF_District_Locality), Realty, tRealty) \
    END(CCD_P(OKS_RegionRF_District_Locality)) \
    LIST(CCD_P(OKS_Cadastral_BlockList), Cadastral_Block, CCD_P(OKS_Cadastral_Block)) \
    ELEMENT(CCD_P(OKS_Cadastral_Block)) \
        ATTR(CCD_P(OKS_Cadastral_Block), Cadastral_Number) \
        ITEMS(CCD_P(OKS_Cadastral_Block), Realty, tRealty) \
    END(CCD_P(OKS_Cadastral_Block)) \
    LIST(CCD_P(OKS_OKSList), OKS, CCD_P(OKS_OKS)) \
    ELEMENT(CCD_P(OKS_OKS)) \
        ATTR(CCD_P(OKS_OKS), Cadastral_Number) \
        ITEMS(CCD_P(OKS_OKS), Flat, CCD_P(OKS_OKS_Flat)) \
    END(CCD_P(OKS_OKS)) \
    CCD_CODED_VALUES(ELEMENT, END, ATTR, CCD_P(OKS_OKS_Flat)) \
    LIST(tRealtyList, Realty, tRealty) \
    ELEMENT(tRealty) \
        MEMBER_LIST(tRealty, Building, tRealty_BuildingList) \
        CHILD(tRealty, Construction, tRealty_Construction) \
        CHILD(tRealty, Uncompleted_Construction, tRealty_Uncompleted_Construction) \
        MEMBER_LIST(tRealty, Flat, tRealty_FlatList) \
    END(tRealty) \
    LIST(tRealty_BuildingList, Building, tRealty_Building) \
    CCD_CODED_VALUES(ELEMENT, END, ATTR, tRealty_Building) \
    ELEMENT(tRealty_Construction) CCD_VALUES(ATTR, tRealty_Construction) END(tRealty_Construction) \
    ELEMENT(tRealty_Uncompleted_Construction) \
        CCD_VALUES(ATTR, tRealty_Uncompleted_Construction) \
    END(tRealty_Uncompleted_Construction) \
    LIST(tRealty_FlatList, Flat, tRealty_Flat) \
    CCD_CODED_VALUES(ELEMENT, END, ATTR, tRealty_Flat)
// clang-format on

XMLW_MODEL(CADASTRAL_COST_DICTIONARY_MODEL)

// A new, empty cost dictionary document.
inline IXMLCadastral_Cost_Dictionary NewCadastral_Cost_Dictionary() {
    // The string names the document element, so it has to match the first ELEMENT entry of the
    // model letter for letter, as XML names are case-sensitive; the compiler does not compare the
    // two. The function stands after XMLW_MODEL because that expansion makes the class it names,
    // and it is inline so that several source files can include this header without a duplicate
    // definition. The eDocument and Package children are reached from the returned root.
    return NewXMLWriteDocument<TXMLCadastral_Cost_Dictionary>("Cadastral_Cost_Dictionary");
}

} // namespace Cadastral_Cost_Dictionary
