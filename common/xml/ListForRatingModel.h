#pragma once

// The valuation-list document ("ListForRating", version 04): every element
// type and list type with its members in interface order (attributes first,
// then child elements in schema order). One row per member:
// (type, tag, kind, value or class). See XMLModelGen.h for the row kinds.
// Members are text unless a row says otherwise.

// clang-format off
#define LIST_FOR_RATING_MODEL(ELEMENT, END, ATTR, LEAF, CHILD, LIST_CHILD, TEXT_LIST, ITEM_LIST)              \
    /* Root, header and the lists of objects */                                                               \
    ELEMENT(ListForRating, TXMLNode)                                                                          \
        ATTR(ListForRating, Version, Text)                                                                    \
        CHILD(ListForRating, ListInfo, ListForRating_ListInfo)                                                \
        CHILD(ListForRating, Objects, ListForRating_Objects)                                                  \
    END(ListForRating)                                                                                        \
    ELEMENT(ListForRating_ListInfo, TXMLNode)                                                                 \
        ATTR(ListForRating_ListInfo, DateForm, Text)                                                          \
        ATTR(ListForRating_ListInfo, GUID, Text)                                                              \
        LEAF(ListForRating_ListInfo, Region, Text)                                                            \
        LIST_CHILD(ListForRating_ListInfo, ObjectsType, ListForRating_ListInfo_ObjectsType)                   \
        LIST_CHILD(ListForRating_ListInfo, Categories, ListForRating_ListInfo_Categories)                     \
        LEAF(ListForRating_ListInfo, Quantity, Unsigned)                                                      \
    END(ListForRating_ListInfo)                                                                               \
    TEXT_LIST(ListForRating_ListInfo_ObjectsType, ObjectType)                                                 \
    TEXT_LIST(ListForRating_ListInfo_Categories, Category)                                                    \
    ELEMENT(ListForRating_Objects, TXMLNode)                                                                  \
        LIST_CHILD(ListForRating_Objects, Buildings, ListForRating_Objects_Buildings)                         \
        LIST_CHILD(ListForRating_Objects, Constructions, ListForRating_Objects_Constructions)                 \
        LIST_CHILD(ListForRating_Objects, Uncompleteds, ListForRating_Objects_Uncompleteds)                   \
        LIST_CHILD(ListForRating_Objects, Flats, ListForRating_Objects_Flats)                                 \
        LIST_CHILD(ListForRating_Objects, CarParkingSpaces, ListForRating_Objects_CarParkingSpaces)           \
        LIST_CHILD(ListForRating_Objects, UnifiedRealEstateComplex,                                           \
                   ListForRating_Objects_UnifiedRealEstateComplex)                                            \
        LIST_CHILD(ListForRating_Objects, Parcels, ListForRating_Objects_Parcels)                             \
    END(ListForRating_Objects)                                                                                \
    ITEM_LIST(ListForRating_Objects_Buildings, Building, tBuilding)                                           \
    ITEM_LIST(ListForRating_Objects_Constructions, Construction, tConstruction)                               \
    ITEM_LIST(ListForRating_Objects_Uncompleteds, Uncompleted, tUncompleted)                                  \
    ITEM_LIST(ListForRating_Objects_Flats, Flat, tFlat)                                                       \
    ITEM_LIST(ListForRating_Objects_CarParkingSpaces, CarParkingSpace, tCarParkingSpace)                      \
    ITEM_LIST(ListForRating_Objects_UnifiedRealEstateComplex, UnifiedComplex, tUnifiedComplex)                \
    ITEM_LIST(ListForRating_Objects_Parcels, Parcel, tParcel)                                                 \
                                                                                                              \
    /* Shared types: cadastral numbers, address, permitted uses, cost, encumbrances of objects,               \
       cultural heritage */                                                                                   \
    TEXT_LIST(tCadastralNumbers, CadastralNumber)                                                             \
    ELEMENT(tCadastralNumber, TXMLNode)                                                                       \
        LEAF(tCadastralNumber, CadastralNumber, Text)                                                         \
    END(tCadastralNumber)                                                                                     \
    ELEMENT(tFacilityCadastralNumber, TXMLtCadastralNumber)                                                   \
        LEAF(tFacilityCadastralNumber, Purpose, Text)                                                         \
    END(tFacilityCadastralNumber)                                                                             \
    ELEMENT(tAddress, TXMLNode)                                                                               \
        ATTR(tAddress, AddressOrLocation, Text)                                                               \
        LEAF(tAddress, FIAS, Text)                                                                            \
        LEAF(tAddress, OKATO, Text)                                                                           \
        LEAF(tAddress, KLADR, Text)                                                                           \
        LEAF(tAddress, OKTMO, Text)                                                                           \
        LEAF(tAddress, PostalCode, Text)                                                                      \
        LEAF(tAddress, RussianFederation, Text)                                                               \
        LEAF(tAddress, Region, Text)                                                                          \
        CHILD(tAddress, District, tAddressName)                                                               \
        CHILD(tAddress, City, tAddressName)                                                                   \
        CHILD(tAddress, UrbanDistrict, tAddressName)                                                          \
        CHILD(tAddress, SovietVillage, tAddressName)                                                          \
        CHILD(tAddress, Locality, tAddressName)                                                               \
        CHILD(tAddress, PlanningElement, tAddressName)                                                        \
        CHILD(tAddress, Street, tAddressName)                                                                 \
        CHILD(tAddress, Level1, tNumberType)                                                                  \
        CHILD(tAddress, Level2, tNumberType)                                                                  \
        CHILD(tAddress, Level3, tNumberType)                                                                  \
        CHILD(tAddress, Apartment, tNumberType)                                                               \
        LEAF(tAddress, Other, Text)                                                                           \
        LEAF(tAddress, Note, Text)                                                                            \
    END(tAddress)                                                                                             \
    ELEMENT(tAddressName, TXMLNode)                                                                           \
        ATTR(tAddressName, Name, Text)                                                                        \
        ATTR(tAddressName, Type, Text)                                                                        \
    END(tAddressName)                                                                                         \
    ELEMENT(tNumberType, TXMLNode)                                                                            \
        ATTR(tNumberType, Type, Text)                                                                         \
        ATTR(tNumberType, Value, Text)                                                                        \
    END(tNumberType)                                                                                          \
    TEXT_LIST(tObjectPermittedUses, ObjectPermittedUse)                                                       \
    ELEMENT(tCadastralCost, TXMLNode)                                                                         \
        ATTR(tCadastralCost, Value, Text)                                                                     \
        ATTR(tCadastralCost, Unit, Text)                                                                      \
    END(tCadastralCost)                                                                                       \
    ELEMENT(tCadastralCostExt, TXMLtCadastralCost)                                                            \
        LEAF(tCadastralCostExt, DateValuation, Text)                                                          \
        LEAF(tCadastralCostExt, DateEntering, Text)                                                           \
        LEAF(tCadastralCostExt, DateApproval, Text)                                                           \
        LEAF(tCadastralCostExt, DocNumber, Text)                                                              \
        LEAF(tCadastralCostExt, DocDate, Text)                                                                \
        LEAF(tCadastralCostExt, ApplicationDate, Text)                                                        \
        LEAF(tCadastralCostExt, RevisalStatementDate, Text)                                                   \
        LEAF(tCadastralCostExt, ApplicationLastDate, Text)                                                    \
        LEAF(tCadastralCostExt, DocName, Text)                                                                \
    END(tCadastralCostExt)                                                                                    \
    ITEM_LIST(tEncumbrancesOKS, Encumbrance, tEncumbranceOKS)                                                 \
    ELEMENT(tEncumbranceOKS, TXMLNode)                                                                        \
        LEAF(tEncumbranceOKS, Name, Text)                                                                     \
        LEAF(tEncumbranceOKS, Type, Text)                                                                     \
        CHILD(tEncumbranceOKS, Registration, tRegistration)                                                   \
        CHILD(tEncumbranceOKS, Document, tDocumentWithoutAppliedFile)                                         \
    END(tEncumbranceOKS)                                                                                      \
    ELEMENT(tRegistration, TXMLNode)                                                                          \
        LEAF(tRegistration, RightNumber, Text)                                                                \
        LEAF(tRegistration, RegistrationDate, Text)                                                           \
    END(tRegistration)                                                                                        \
    ELEMENT(tDocumentWithoutAppliedFile, TXMLNode)                                                            \
        LEAF(tDocumentWithoutAppliedFile, CodeDocument, Text)                                                 \
        LEAF(tDocumentWithoutAppliedFile, Name, Text)                                                         \
        LEAF(tDocumentWithoutAppliedFile, Series, Text)                                                       \
        LEAF(tDocumentWithoutAppliedFile, Number, Text)                                                       \
        LEAF(tDocumentWithoutAppliedFile, Date, Text)                                                         \
        LEAF(tDocumentWithoutAppliedFile, IssueOrgan, Text)                                                   \
        LEAF(tDocumentWithoutAppliedFile, Desc, Text)                                                         \
    END(tDocumentWithoutAppliedFile)                                                                          \
    ELEMENT(tCulturalHeritage, TXMLNode)                                                                      \
        CHILD(tCulturalHeritage, InclusionEGROKN, tInclusionEGROKN)                                           \
        CHILD(tCulturalHeritage, AssignmentEGROKN, tAssignmentEGROKN)                                         \
        LEAF(tCulturalHeritage, RequirementsEnsure, Text)                                                     \
        CHILD(tCulturalHeritage, Document, tDocumentWithoutAppliedFile)                                       \
    END(tCulturalHeritage)                                                                                    \
    ELEMENT(tInclusionEGROKN, TXMLNode)                                                                       \
        LEAF(tInclusionEGROKN, RegNum, Text)                                                                  \
        LEAF(tInclusionEGROKN, ObjCultural, Text)                                                             \
        LEAF(tInclusionEGROKN, NameCultural, Text)                                                            \
    END(tInclusionEGROKN)                                                                                     \
    ELEMENT(tAssignmentEGROKN, TXMLNode)                                                                      \
        LEAF(tAssignmentEGROKN, RegNum, Text)                                                                 \
        LEAF(tAssignmentEGROKN, ObjCultural, Text)                                                            \
        LEAF(tAssignmentEGROKN, NameCultural, Text)                                                           \
    END(tAssignmentEGROKN)                                                                                    \
                                                                                                              \
    /* Buildings, and the parts of them other objects share */                                               \
    ELEMENT(tBuilding, TXMLNode)                                                                              \
        ATTR(tBuilding, CadastralNumber, Text)                                                                \
        ATTR(tBuilding, DateCreated, Text)                                                                    \
        LEAF(tBuilding, CadastralBlock, Text)                                                                 \
        LIST_CHILD(tBuilding, ParentCadastralNumbers, tCadastralNumbers)                                      \
        LEAF(tBuilding, Name, Text)                                                                           \
        LEAF(tBuilding, ObjectType, Text)                                                                     \
        LEAF(tBuilding, AssignationBuilding, Text)                                                            \
        LIST_CHILD(tBuilding, ElementsConstruct, tElementsConstruct)                                          \
        CHILD(tBuilding, ExploitationChar, tExploitationChar)                                                 \
        CHILD(tBuilding, Floors, tFloors)                                                                     \
        LEAF(tBuilding, Area, Text)                                                                           \
        CHILD(tBuilding, Location, tAddress)                                                                  \
        LIST_CHILD(tBuilding, ObjectPermittedUses, tObjectPermittedUses)                                      \
        CHILD(tBuilding, CadastralCost, tCadastralCostExt)                                                    \
        LIST_CHILD(tBuilding, SubBuildings, tBuilding_SubBuildings)                                           \
        LIST_CHILD(tBuilding, FlatsCadastralNumbers, tCadastralNumbers)                                       \
        LIST_CHILD(tBuilding, CarParkingSpacesCadastralNumbers, tCadastralNumbers)                            \
        CHILD(tBuilding, UnitedCadastralNumber, tCadastralNumber)                                             \
        CHILD(tBuilding, FacilityCadastralNumber, tFacilityCadastralNumber)                                   \
        CHILD(tBuilding, CulturalHeritage, tCulturalHeritage)                                                 \
    END(tBuilding)                                                                                            \
    ITEM_LIST(tElementsConstruct, Material, Material)                                                         \
    ELEMENT(Material, TXMLNode)                                                                               \
        ATTR(Material, Wall, Text)                                                                            \
    END(Material)                                                                                             \
    ELEMENT(tExploitationChar, TXMLNode)                                                                      \
        ATTR(tExploitationChar, YearBuilt, Integer)                                                           \
        ATTR(tExploitationChar, YearUsed, Integer)                                                            \
    END(tExploitationChar)                                                                                    \
    ELEMENT(tFloors, TXMLNode)                                                                                \
        ATTR(tFloors, Floors, Text)                                                                           \
        ATTR(tFloors, UndergroundFloors, Text)                                                                \
    END(tFloors)                                                                                              \
    ITEM_LIST(tBuilding_SubBuildings, SubBuilding, tSubBuildingFlat)                                          \
    ELEMENT(tSubBuildingFlat, TXMLNode)                                                                       \
        ATTR(tSubBuildingFlat, NumberRecord, Text)                                                            \
        ATTR(tSubBuildingFlat, DateCreated, Text)                                                             \
        LEAF(tSubBuildingFlat, Area, Text)                                                                    \
        LIST_CHILD(tSubBuildingFlat, Encumbrances, tEncumbrancesOKS)                                          \
    END(tSubBuildingFlat)                                                                                     \
                                                                                                              \
    /* Constructions and uncompleted constructions */                                                         \
    ELEMENT(tConstruction, TXMLNode)                                                                          \
        ATTR(tConstruction, CadastralNumber, Text)                                                            \
        ATTR(tConstruction, DateCreated, Text)                                                                \
        LEAF(tConstruction, CadastralBlock, Text)                                                             \
        LIST_CHILD(tConstruction, ParentCadastralNumbers, tCadastralNumbers)                                  \
        LEAF(tConstruction, Name, Text)                                                                       \
        LEAF(tConstruction, ObjectType, Text)                                                                 \
        LEAF(tConstruction, AssignationName, Text)                                                            \
        CHILD(tConstruction, ExploitationChar, tExploitationChar)                                             \
        CHILD(tConstruction, Floors, tFloors)                                                                 \
        LIST_CHILD(tConstruction, KeyParameters, tKeyParameters)                                              \
        CHILD(tConstruction, Location, tAddress)                                                              \
        LIST_CHILD(tConstruction, ObjectPermittedUses, tObjectPermittedUses)                                  \
        CHILD(tConstruction, CadastralCost, tCadastralCostExt)                                                \
        LIST_CHILD(tConstruction, SubConstructions, tConstruction_SubConstructions)                           \
        LIST_CHILD(tConstruction, FlatsCadastralNumbers, tCadastralNumbers)                                   \
        LIST_CHILD(tConstruction, CarParkingSpacesCadastralNumbers, tCadastralNumbers)                        \
        CHILD(tConstruction, UnitedCadastralNumber, tCadastralNumber)                                         \
        CHILD(tConstruction, FacilityCadastralNumber, tFacilityCadastralNumber)                               \
        CHILD(tConstruction, CulturalHeritage, tCulturalHeritage)                                             \
    END(tConstruction)                                                                                        \
    ITEM_LIST(tKeyParameters, KeyParameter, tKeyParameter)                                                    \
    ELEMENT(tKeyParameter, TXMLNode)                                                                          \
        ATTR(tKeyParameter, Type, Text)                                                                       \
        ATTR(tKeyParameter, Value, Text)                                                                      \
    END(tKeyParameter)                                                                                        \
    ITEM_LIST(tConstruction_SubConstructions, SubConstruction, tSubConstruction)                              \
    ELEMENT(tSubConstruction, TXMLNode)                                                                       \
        ATTR(tSubConstruction, NumberRecord, Text)                                                            \
        ATTR(tSubConstruction, DateCreated, Text)                                                             \
        CHILD(tSubConstruction, KeyParameter, tKeyParameter)                                                  \
        LIST_CHILD(tSubConstruction, Encumbrances, tEncumbrancesOKS)                                          \
    END(tSubConstruction)                                                                                     \
    ELEMENT(tUncompleted, TXMLNode)                                                                           \
        ATTR(tUncompleted, CadastralNumber, Text)                                                             \
        ATTR(tUncompleted, DateCreated, Text)                                                                 \
        LEAF(tUncompleted, CadastralBlock, Text)                                                              \
        LIST_CHILD(tUncompleted, ParentCadastralNumbers, tCadastralNumbers)                                   \
        LEAF(tUncompleted, ObjectType, Text)                                                                  \
        LEAF(tUncompleted, AssignationName, Text)                                                             \
        LIST_CHILD(tUncompleted, KeyParameters, tKeyParameters)                                               \
        CHILD(tUncompleted, Location, tAddress)                                                               \
        CHILD(tUncompleted, CadastralCost, tCadastralCostExt)                                                 \
        LEAF(tUncompleted, DegreeReadiness, Integer)                                                          \
        CHILD(tUncompleted, FacilityCadastralNumber, tFacilityCadastralNumber)                                \
    END(tUncompleted)                                                                                         \
                                                                                                              \
    /* Flats, car parking spaces and unified complexes */                                                     \
    ELEMENT(tFlat, TXMLNode)                                                                                  \
        ATTR(tFlat, CadastralNumber, Text)                                                                    \
        ATTR(tFlat, DateCreated, Text)                                                                        \
        LEAF(tFlat, CadastralBlock, Text)                                                                     \
        LEAF(tFlat, ObjectType, Text)                                                                         \
        LEAF(tFlat, CadastralNumberFlat, Text)                                                                \
        LEAF(tFlat, CadastralNumberOKS, Text)                                                                 \
        CHILD(tFlat, ParentOKS, tParentOKS)                                                                   \
        LEAF(tFlat, Name, Text)                                                                               \
        CHILD(tFlat, Assignation, tAssignationFlatFull)                                                       \
        LEAF(tFlat, Area, Text)                                                                               \
        CHILD(tFlat, PositionInObject, tPositionNoPlans)                                                      \
        CHILD(tFlat, Location, tAddress)                                                                      \
        LIST_CHILD(tFlat, ObjectPermittedUses, tObjectPermittedUses)                                          \
        CHILD(tFlat, CadastralCost, tCadastralCostExt)                                                        \
        LIST_CHILD(tFlat, SubFlats, tFlat_SubFlats)                                                           \
        CHILD(tFlat, UnitedCadastralNumber, tCadastralNumber)                                                 \
        CHILD(tFlat, FacilityCadastralNumber, tFacilityCadastralNumber)                                       \
        CHILD(tFlat, CulturalHeritage, tCulturalHeritage)                                                     \
    END(tFlat)                                                                                                \
    ELEMENT(tParentOKS, TXMLNode)                                                                             \
        LEAF(tParentOKS, CadastralNumberOKS, Text)                                                            \
        LEAF(tParentOKS, ObjectType, Text)                                                                    \
        LEAF(tParentOKS, AssignationBuilding, Text)                                                           \
        LEAF(tParentOKS, AssignationName, Text)                                                               \
        LIST_CHILD(tParentOKS, ElementsConstruct, tElementsConstruct)                                         \
        CHILD(tParentOKS, ExploitationChar, tExploitationChar)                                                \
        CHILD(tParentOKS, Floors, tFloors)                                                                    \
    END(tParentOKS)                                                                                           \
    ELEMENT(tAssignationFlatFull, TXMLNode)                                                                   \
        LEAF(tAssignationFlatFull, AssignationCode, Text)                                                     \
        LEAF(tAssignationFlatFull, AssignationType, Text)                                                     \
        LEAF(tAssignationFlatFull, SpecialType, Text)                                                         \
        LEAF(tAssignationFlatFull, TotalAssets, Boolean)                                                      \
        LEAF(tAssignationFlatFull, AuxiliaryFlat, Boolean)                                                    \
    END(tAssignationFlatFull)                                                                                 \
    ELEMENT(tPositionNoPlans, TXMLNode)                                                                       \
        CHILD(tPositionNoPlans, Position, tPosition)                                                          \
        LIST_CHILD(tPositionNoPlans, Levels, tLevelsNoPlans)                                                  \
    END(tPositionNoPlans)                                                                                     \
    ELEMENT(tPosition, TXMLNode)                                                                              \
        ATTR(tPosition, NumberOnPlan, Text)                                                                   \
        ATTR(tPosition, Description, Text)                                                                    \
    END(tPosition)                                                                                            \
    ITEM_LIST(tLevelsNoPlans, Level, tLevel)                                                                  \
    ELEMENT(tLevel, TXMLNode)                                                                                 \
        ATTR(tLevel, Number, Text)                                                                            \
        ATTR(tLevel, Type, Text)                                                                              \
        CHILD(tLevel, Position, tPosition)                                                                    \
    END(tLevel)                                                                                               \
    ITEM_LIST(tFlat_SubFlats, SubFlat, tSubBuildingFlat)                                                      \
    ELEMENT(tCarParkingSpace, TXMLNode)                                                                       \
        ATTR(tCarParkingSpace, CadastralNumber, Text)                                                         \
        ATTR(tCarParkingSpace, DateCreated, Text)                                                             \
        LEAF(tCarParkingSpace, CadastralBlock, Text)                                                          \
        LEAF(tCarParkingSpace, ObjectType, Text)                                                              \
        LEAF(tCarParkingSpace, CadastralNumberOKS, Text)                                                      \
        CHILD(tCarParkingSpace, ParentOKS, tParentOKS)                                                        \
        LEAF(tCarParkingSpace, Area, Text)                                                                    \
        CHILD(tCarParkingSpace, PositionInObject, tLevel)                                                     \
        CHILD(tCarParkingSpace, Location, tAddress)                                                           \
        CHILD(tCarParkingSpace, CadastralCost, tCadastralCostExt)                                             \
        CHILD(tCarParkingSpace, UnitedCadastralNumber, tCadastralNumber)                                      \
        CHILD(tCarParkingSpace, FacilityCadastralNumber, tFacilityCadastralNumber)                            \
    END(tCarParkingSpace)                                                                                     \
    ELEMENT(tUnifiedComplex, TXMLNode)                                                                        \
        ATTR(tUnifiedComplex, CadastralNumber, Text)                                                          \
        ATTR(tUnifiedComplex, DateCreated, Text)                                                              \
        CHILD(tUnifiedComplex, ParentCadastralNumbers, tCadastralNumber)                                      \
        LEAF(tUnifiedComplex, Name, Text)                                                                     \
        LEAF(tUnifiedComplex, ObjectType, Text)                                                               \
        LEAF(tUnifiedComplex, AssignationName, Text)                                                          \
        CHILD(tUnifiedComplex, Locations, tAddress)                                                           \
        CHILD(tUnifiedComplex, CadastralCost, tCadastralCostExt)                                              \
        CHILD(tUnifiedComplex, FacilityCadastralNumber, tFacilityCadastralNumber)                             \
        LIST_CHILD(tUnifiedComplex, CompositionENK, tCadastralNumbers)                                        \
    END(tUnifiedComplex)                                                                                      \
                                                                                                              \
    /* Land parcels and their parts */                                                                        \
    ELEMENT(tParcel, TXMLNode)                                                                                \
        ATTR(tParcel, CadastralNumber, Text)                                                                  \
        ATTR(tParcel, DateCreated, Text)                                                                      \
        LEAF(tParcel, CadastralBlock, Text)                                                                   \
        LEAF(tParcel, Name, Text)                                                                             \
        LEAF(tParcel, ObjectType, Text)                                                                       \
        LIST_CHILD(tParcel, InnerCadastralNumbers, tCadastralNumbers)                                         \
        CHILD(tParcel, Area, tAreaInaccuracy)                                                                 \
        CHILD(tParcel, Location, tLocation)                                                                   \
        LEAF(tParcel, Category, Text)                                                                         \
        CHILD(tParcel, Utilization, tUtilization)                                                             \
        LIST_CHILD(tParcel, NaturalObjects, tNaturalObjects)                                                  \
        CHILD(tParcel, CadastralCost, tCadastralCostExt)                                                      \
        LIST_CHILD(tParcel, SubParcels, tParcel_SubParcels)                                                   \
        CHILD(tParcel, FacilityCadastralNumber, tFacilityCadastralNumber)                                     \
        LIST_CHILD(tParcel, ZonesAndTerritories, tZonesAndTerritories)                                        \
        LIST_CHILD(tParcel, GovernmentLandSupervision, tGovernmentLandSupervision)                            \
        CHILD(tParcel, SurveyingProject, tSurveyingProject)                                                   \
        CHILD(tParcel, HiredHouse, tHiredHouse)                                                               \
        CHILD(tParcel, LimitedCirculation, tRightNumber)                                                      \
    END(tParcel)                                                                                              \
    ELEMENT(tAreaInaccuracy, TXMLNode)                                                                        \
        LEAF(tAreaInaccuracy, Area, Text)                                                                     \
        LEAF(tAreaInaccuracy, Unit, Text)                                                                     \
        LEAF(tAreaInaccuracy, Inaccuracy, Text)                                                               \
    END(tAreaInaccuracy)                                                                                      \
    ELEMENT(tLocation, TXMLNode)                                                                              \
        LEAF(tLocation, inBounds, Text)                                                                       \
        LEAF(tLocation, Placed, Text)                                                                         \
        CHILD(tLocation, Elaboration, tElaborationLocation)                                                   \
        CHILD(tLocation, Address, tAddress)                                                                   \
    END(tLocation)                                                                                            \
    ELEMENT(tElaborationLocation, TXMLNode)                                                                   \
        LEAF(tElaborationLocation, ReferenceMark, Text)                                                       \
        LEAF(tElaborationLocation, Distance, Text)                                                            \
        LEAF(tElaborationLocation, Direction, Text)                                                           \
    END(tElaborationLocation)                                                                                 \
    ELEMENT(tUtilization, TXMLNode)                                                                           \
        ATTR(tUtilization, Utilization, Text)                                                                 \
        ATTR(tUtilization, ByDoc, Text)                                                                       \
        ATTR(tUtilization, LandUse, Text)                                                                     \
        ATTR(tUtilization, PermittedUseText, Text)                                                            \
    END(tUtilization)                                                                                         \
    ITEM_LIST(tNaturalObjects, NaturalObject, tNaturalObject)                                                 \
    ELEMENT(tNaturalObject, TXMLNode)                                                                         \
        LEAF(tNaturalObject, Kind, Text)                                                                      \
        LEAF(tNaturalObject, Forestry, Text)                                                                  \
        LEAF(tNaturalObject, ForestUse, Text)                                                                 \
        LEAF(tNaturalObject, QuarterNumbers, Text)                                                            \
        LEAF(tNaturalObject, TaxationSeparations, Text)                                                       \
        LEAF(tNaturalObject, ProtectiveForest, Text)                                                          \
        LIST_CHILD(tNaturalObject, ForestEncumbrances, tForestEncumbrances)                                   \
        LEAF(tNaturalObject, WaterObject, Text)                                                               \
        LEAF(tNaturalObject, NameOther, Text)                                                                 \
        LEAF(tNaturalObject, CharOther, Text)                                                                 \
    END(tNaturalObject)                                                                                       \
    TEXT_LIST(tForestEncumbrances, ForestEncumbrance)                                                         \
    ITEM_LIST(tParcel_SubParcels, SubParcel, tSubParcel)                                                      \
    ELEMENT(tSubParcel, TXMLNode)                                                                             \
        ATTR(tSubParcel, NumberRecord, Text)                                                                  \
        ATTR(tSubParcel, DateCreated, Text)                                                                   \
        CHILD(tSubParcel, Area, tAreaInaccuracy)                                                              \
        LIST_CHILD(tSubParcel, Encumbrances, tEncumbrancesZU)                                                 \
    END(tSubParcel)                                                                                           \
    ITEM_LIST(tEncumbrancesZU, Encumbrance, tEncumbranceZU)                                                   \
    ELEMENT(tEncumbranceZU, TXMLNode)                                                                         \
        LEAF(tEncumbranceZU, Name, Text)                                                                      \
        LEAF(tEncumbranceZU, Type, Text)                                                                      \
        LEAF(tEncumbranceZU, AccountNumber, Text)                                                             \
        LEAF(tEncumbranceZU, CadastralNumberRestriction, Text)                                                \
        CHILD(tEncumbranceZU, Registration, tRegistration)                                                    \
        CHILD(tEncumbranceZU, Document, tDocumentWithoutAppliedFile)                                          \
    END(tEncumbranceZU)                                                                                       \
    ITEM_LIST(tZonesAndTerritories, ZoneAndTerritory, tZoneAndTerritory)                                      \
    ELEMENT(tZoneAndTerritory, TXMLNode)                                                                      \
        LEAF(tZoneAndTerritory, Description, Text)                                                            \
        LEAF(tZoneAndTerritory, CodeZoneDoc, Text)                                                            \
        LEAF(tZoneAndTerritory, AccountNumber, Text)                                                          \
        LEAF(tZoneAndTerritory, ContentRestrictions, Text)                                                    \
        LEAF(tZoneAndTerritory, FullPartly, Boolean)                                                          \
        CHILD(tZoneAndTerritory, Document, tDocumentWithoutAppliedFile)                                       \
    END(tZoneAndTerritory)                                                                                    \
    ITEM_LIST(tGovernmentLandSupervision, SupervisionEvent, tSupervisionEvent)                                \
    ELEMENT(tSupervisionEvent, TXMLNode)                                                                      \
        LEAF(tSupervisionEvent, Agency, Text)                                                                 \
        LEAF(tSupervisionEvent, EventName, Text)                                                              \
        LEAF(tSupervisionEvent, EventForm, Text)                                                              \
        LEAF(tSupervisionEvent, InspectionEnd, Text)                                                          \
        CHILD(tSupervisionEvent, ResultsEvent, tResultsEvent)                                                 \
        CHILD(tSupervisionEvent, DocRequisites, tDocumentWithoutAppliedFile)                                  \
        CHILD(tSupervisionEvent, Elimination, tEliminationType)                                               \
        CHILD(tSupervisionEvent, EliminationDocRequisites, tDocumentWithoutAppliedFile)                       \
    END(tSupervisionEvent)                                                                                    \
    ELEMENT(tResultsEvent, TXMLNode)                                                                          \
        LEAF(tResultsEvent, AvailabilityViolations, Boolean)                                                  \
        CHILD(tResultsEvent, IdentifiedViolations, tIdentifiedViolations)                                     \
    END(tResultsEvent)                                                                                        \
    ELEMENT(tIdentifiedViolations, TXMLNode)                                                                  \
        LEAF(tIdentifiedViolations, TypeViolations, Text)                                                     \
        LEAF(tIdentifiedViolations, SignViolations, Text)                                                     \
        LEAF(tIdentifiedViolations, Area, Text)                                                               \
    END(tIdentifiedViolations)                                                                                \
    ELEMENT(tEliminationType, TXMLNode)                                                                       \
        LEAF(tEliminationType, EliminationMark, Boolean)                                                      \
        LEAF(tEliminationType, EliminationAgency, Text)                                                       \
    END(tEliminationType)                                                                                     \
    ELEMENT(tSurveyingProject, TXMLNode)                                                                      \
        LEAF(tSurveyingProject, SurveyProjectNum, Text)                                                       \
        CHILD(tSurveyingProject, DecisionRequisites, tDocumentWithoutAppliedFile)                             \
    END(tSurveyingProject)                                                                                    \
    ELEMENT(tHiredHouse, TXMLNode)                                                                            \
        LEAF(tHiredHouse, UseHiredHouse, Text)                                                                \
        CHILD(tHiredHouse, MunicipalHouse, tHiredHouse_MunicipalHouse)                                        \
        CHILD(tHiredHouse, OwnerHouse, tHiredHouse_OwnerHouse)                                                \
        CHILD(tHiredHouse, DocHiredHouse, tDocumentWithoutAppliedFile)                                        \
    END(tHiredHouse)                                                                                          \
    ELEMENT(tHiredHouse_MunicipalHouse, TXMLNode)                                                             \
        LEAF(tHiredHouse_MunicipalHouse, ActBuilding, Boolean)                                                \
        LEAF(tHiredHouse_MunicipalHouse, ActDevelopment, Boolean)                                             \
        CHILD(tHiredHouse_MunicipalHouse, ContractBuilding, tContractHiredHouse)                              \
        CHILD(tHiredHouse_MunicipalHouse, ContractDevelopment, tContractHiredHouse)                           \
    END(tHiredHouse_MunicipalHouse)                                                                           \
    ELEMENT(tContractHiredHouse, TXMLNode)                                                                    \
        LEAF(tContractHiredHouse, ContractName, Text)                                                         \
    END(tContractHiredHouse)                                                                                  \
    ELEMENT(tHiredHouse_OwnerHouse, TXMLNode)                                                                 \
        LEAF(tHiredHouse_OwnerHouse, OwnerDecision, Boolean)                                                  \
        CHILD(tHiredHouse_OwnerHouse, ContractSupport, tContractHiredHouse)                                   \
    END(tHiredHouse_OwnerHouse)                                                                               \
    ELEMENT(tRightNumber, TXMLNode)                                                                           \
        LEAF(tRightNumber, RightNumber, Text)                                                                 \
    END(tRightNumber)
// clang-format on
