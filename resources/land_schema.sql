-- Land project database: tables, indexes and dependent-row rules.
--
-- The template Base.mdb is made from this file and land_template_rows.sql at build time; a new
-- project database is a copy of it, and the program creates no table by SQL afterwards (only the
-- opening upgrade adds the account columns and Parcels.Address to old databases).
--
-- Type mapping of this database:
--   auto-increment key  INTEGER PRIMARY KEY AUTOINCREMENT (ids are never reused)
--   yes/no              INTEGER NOT NULL, 0 or 1
--   date-time           REAL, days since 1899-12-30 (the epoch Excel serials share)
--   currency, double    REAL
--   TEXT(n)             TEXT with TEXT affinity; the declared width n is kept in the type name
--                       so that the write layer can read it and report a cut
--   LONG, SHORT, BYTE   INTEGER
-- Links between tables are plain columns: the program joins them with LEFT JOIN and stores 0 in
-- a link that points nowhere, so they are not declared as foreign keys. The two deletions the
-- program relies on (a municipality takes its settlements, a settlement its plots) are triggers.

CREATE TABLE ProjectData (
    KLADR          TEXT(13),
    DateStart      REAL,
    "Date"         REAL,
    NDoc           TEXT(45),
    NameDoc        TEXT(100),
    DateDoc        REAL,
    SenderKod      TEXT(12),
    SenderName     TEXT(255),
    Appointment    TEXT(50),
    FIO            TEXT(100),
    EMail          TEXT(60),
    Telephone      TEXT(50),
    RecipientKod   TEXT(12),
    RecipientName  TEXT(255),
    LenSCCost      INTEGER,
    LenCost        INTEGER,
    LenRate        INTEGER,
    LenSbor        INTEGER,
    Category       INTEGER,
    DivideXMLReg   INTEGER,
    BreakKvartal   INTEGER NOT NULL DEFAULT 0,
    XMLDateFmt     TEXT(50),
    -- Accounts: wide enough for a salted password hash.
    sAdmin         TEXT(255),
    sAdmPass       TEXT(255),
    sUser          TEXT(255),
    sUserPass      TEXT(255)
);

CREATE TABLE Categories (
    ID    INTEGER PRIMARY KEY,
    Name  TEXT(255)
);

CREATE TABLE VRIs (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    CategoryID  INTEGER,
    "No"        INTEGER,
    Name        TEXT(255),
    Rate        REAL,
    NewRate     REAL
);
CREATE UNIQUE INDEX VRIs_Category_No ON VRIs (CategoryID, "No");

CREATE TABLE MOs (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT(150)
);
CREATE INDEX MOs_Name ON MOs (Name);

CREATE TABLE Posels (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    MOsID  INTEGER,
    KLADR  TEXT(20)
);
CREATE INDEX Posels_MOsID ON Posels (MOsID);
CREATE INDEX Posels_KLADR ON Posels (KLADR);

CREATE TABLE Rates (
    VRIsID   INTEGER,
    MOsID    INTEGER,
    Rate     REAL,
    NewRate  REAL
);
-- The pair of use kind and municipality is the key of a rate row.
CREATE UNIQUE INDEX Rates_VRIs_MOs ON Rates (VRIsID, MOsID);
CREATE INDEX Rates_MOsID ON Rates (MOsID);

CREATE TABLE Zors (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Name   TEXT(255),
    KLADR  TEXT(20)
);
CREATE INDEX Zors_KLADR ON Zors (KLADR);
CREATE INDEX Zors_Name ON Zors (Name);

CREATE TABLE Parcels (
    ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
    CadastralNo        TEXT(40),
    CadastralNo2       TEXT(40),
    CadastralBlock     TEXT(40),
    ParentCadastralNo  TEXT(40),
    Name               TEXT(255),
    RazrIsp            TEXT(255),
    RazrIspDoc         TEXT(255),
    "Right"            TEXT(255),
    VRIsID             INTEGER,
    Address            TEXT(255),
    Elaboration        TEXT(255),
    Other              TEXT(255),
    PoselsID           INTEGER,
    Area               REAL,
    CodeCalc           TEXT(10),
    NameCodeCalc       TEXT(160),
    CodeVidaRazrIsp    TEXT(10),
    InnerCadastralNos  TEXT(255),
    InnerNames         TEXT(255),
    InnerDests         TEXT(255),
    DateSaveXML        REAL,
    DocNoXML           TEXT(40),
    DocNameXML         TEXT(255),
    DocDateXML         REAL,
    SCCost             REAL,
    Cost               REAL,
    NewSCCost          REAL,
    NewCost            REAL,
    Payer              INTEGER NOT NULL DEFAULT 0,
    Note               TEXT(255),
    Note2              TEXT(255),
    ZorID              INTEGER
);
-- The duplicate key of every import, and the plots tab's search by number.
CREATE INDEX Parcels_CadastralNo_DateSaveXML ON Parcels (CadastralNo, DateSaveXML);
CREATE INDEX Parcels_CadastralBlock ON Parcels (CadastralBlock);
CREATE INDEX Parcels_PoselsID ON Parcels (PoselsID);
CREATE INDEX Parcels_VRIsID ON Parcels (VRIsID);
CREATE INDEX Parcels_ZorID ON Parcels (ZorID);

CREATE TABLE Dictionary (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    CategoryID  INTEGER,
    KLADR       TEXT(20),
    Address     TEXT(255),
    Name        TEXT(255),
    Min1 REAL, Min2 REAL, Min3 REAL, Min4 REAL, Min5 REAL, Min6 REAL, Min7 REAL, Min8 REAL,
    Min9 REAL, Min10 REAL, Min11 REAL, Min12 REAL, Min13 REAL, Min14 REAL, Min15 REAL,
    Min16 REAL, Min17 REAL,
    Av1 REAL, Av2 REAL, Av3 REAL, Av4 REAL, Av5 REAL, Av6 REAL, Av7 REAL, Av8 REAL,
    Av9 REAL, Av10 REAL, Av11 REAL, Av12 REAL, Av13 REAL, Av14 REAL, Av15 REAL,
    Av16 REAL, Av17 REAL,
    Max1 REAL, Max2 REAL, Max3 REAL, Max4 REAL, Max5 REAL, Max6 REAL, Max7 REAL, Max8 REAL,
    Max9 REAL, Max10 REAL, Max11 REAL, Max12 REAL, Max13 REAL, Max14 REAL, Max15 REAL,
    Max16 REAL, Max17 REAL
);
CREATE INDEX Dictionary_Category_KLADR ON Dictionary (CategoryID, KLADR);

-- Soil classifiers (read only) and the agro sub-zones.
CREATE TABLE Pochvy (
    ID    INTEGER PRIMARY KEY,
    Name  TEXT(100)
);
CREATE INDEX Pochvy_Name ON Pochvy (Name);

CREATE TABLE Litology (
    ID        INTEGER PRIMARY KEY,
    Stroenie  TEXT(255)
);

CREATE TABLE PriznakiPrigodn (
    ID       INTEGER PRIMARY KEY,
    Priznak  TEXT(70)
);

CREATE TABLE PriznakiDop (
    ID       INTEGER PRIMARY KEY,
    Priznak  TEXT(100)
);

CREATE TABLE AgroZones (
    ID    INTEGER PRIMARY KEY,
    Name  TEXT(255)
);

CREATE TABLE RegPochvy (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    Code              TEXT(14),
    Description       TEXT(255),
    PochvaID          INTEGER,
    LitologyID        INTEGER,
    PriznakPrigodnID  INTEGER,
    PriznID1          INTEGER,
    PriznID2          INTEGER,
    PriznID3          INTEGER,
    PriznID4          INTEGER,
    PriznID5          INTEGER,
    PriznID6          INTEGER,
    PercentG          REAL,
    HeightG           INTEGER,
    PercentGl         INTEGER,
    ZI                REAL,
    ZO                REAL
);
CREATE INDEX RegPochvy_Code ON RegPochvy (Code);

CREATE TABLE ZorPochvy (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    ZorID        INTEGER,
    RegPochvaID  INTEGER,
    AgroZoneNo   INTEGER,
    Area         REAL,
    CalcPrigodn  INTEGER,
    SCCost       REAL,
    ZOR          INTEGER
);
CREATE INDEX ZorPochvy_Zor_RegPochva_Agro ON ZorPochvy (ZorID, RegPochvaID, AgroZoneNo);
CREATE INDEX ZorPochvy_RegPochvaID ON ZorPochvy (RegPochvaID);

CREATE TABLE Type1 (
    ParcelID  INTEGER,
    ZorID     INTEGER
);
CREATE INDEX Type1_ParcelID ON Type1 (ParcelID);
CREATE INDEX Type1_ZorID ON Type1 (ZorID);

-- Deleting a municipality removes its settlements, and deleting a settlement its plots (the
-- municipalities and settlements tabs delete only the parent row). The settlement trigger runs
-- for the settlements the first trigger deletes, so a municipality takes its plots along too.
CREATE TRIGGER MOs_DeleteDependents AFTER DELETE ON MOs
BEGIN
    DELETE FROM Posels WHERE MOsID = OLD.ID;
END;

CREATE TRIGGER Posels_DeleteDependents AFTER DELETE ON Posels
BEGIN
    DELETE FROM Parcels WHERE PoselsID = OLD.ID;
END;
