-- Building project database: tables, indexes and dependent-row rules.
--
-- The template Base.mdb beside the building program is made from this file and
-- building_template_rows.sql at build time; a new project database (*.oks) is a copy of it, and
-- the program creates no table or column afterwards.
--
-- Type mapping as in the land database:
--   auto-increment key  INTEGER PRIMARY KEY AUTOINCREMENT (ids are never reused)
--   yes/no              INTEGER, 0 or 1 (Buildings.Payer may be empty: an empty value counts as
--                       "not a payer" in the tax sums)
--   date-time           REAL, days since 1899-12-30
--   double              REAL
--   TEXT(n)             TEXT with TEXT affinity; the declared width n is kept in the type name
--                       so that the write layer can read it and report a cut
--   LONG, BYTE          INTEGER
-- Links between tables are plain columns joined with LEFT JOIN (an object whose settlement is
-- unknown still shows), so they are not declared as foreign keys.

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
    DivideXMLReg   INTEGER,
    BreakKvartal   INTEGER NOT NULL DEFAULT 0,
    XMLDateFmt     TEXT(50),
    -- Accounts: wide enough for a salted password hash.
    sAdmin         TEXT(255),
    sAdmPass       TEXT(255),
    sUser          TEXT(255),
    sUserPass      TEXT(255),
    ReSaveRate     INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE ObjectTypes (
    ID              INTEGER PRIMARY KEY,
    ObjectTypeName  TEXT(36)
);

-- Functional groups with the maximum tax rates, per cent.
CREATE TABLE VRIs (
    "No"     INTEGER PRIMARY KEY,
    Name     TEXT(255),
    Rate     REAL,
    NewRate  REAL,
    CODE     TEXT(12)
);

-- Sub-groups: the number is the group number times 100 plus a running number.
CREATE TABLE Podgrups (
    PodgrNo    INTEGER PRIMARY KEY,
    PodgrName  TEXT(255)
);

CREATE TABLE MOs (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT(150)
);
CREATE INDEX MOs_Name ON MOs (Name);

-- A settlement is its KLADR code.
CREATE TABLE Posels (
    MOsID  INTEGER,
    KLADR  TEXT(20)
);
CREATE UNIQUE INDEX Posels_KLADR ON Posels (KLADR);
CREATE INDEX Posels_MOsID ON Posels (MOsID);

-- Rate texts of one municipality for one functional group: a single rate or bands.
CREATE TABLE Rates (
    VRIsNo   INTEGER,
    MOsID    INTEGER,
    Rate     TEXT(255),
    NewRate  TEXT(255)
);
-- The pair of group and municipality is the key of a rate row.
CREATE UNIQUE INDEX Rates_VRIs_MOs ON Rates (VRIsNo, MOsID);
CREATE INDEX Rates_MOsID ON Rates (MOsID);

CREATE TABLE Buildings (
    ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
    CadastralNo        TEXT(20),
    CadastralNo2       TEXT(20),
    CadastralBlock     TEXT(15),
    ObjectTypeID       INTEGER,
    VRIsNo             INTEGER,
    Area               REAL,
    BuildingName       TEXT(160),
    Assignation        TEXT(160),
    CadastralNoOKS     TEXT(20),
    YearBuilt          INTEGER,
    YearUsed           INTEGER,
    Floors             TEXT(50),
    UndergroundFloors  TEXT(50),
    ParentCadastralNo  TEXT(65),
    OKATO              TEXT(12),
    KLADR              TEXT(14),
    PostalCode         TEXT(6),
    District           TEXT(100),
    City               TEXT(100),
    Locality           TEXT(100),
    Street             TEXT(100),
    Dom                TEXT(30),
    AddressNote        TEXT(160),
    FlatFloors         TEXT(20),
    KeyParameters      TEXT(150),
    Wall               TEXT(150),
    DegreeReadiness    INTEGER,
    SCCost             REAL,
    NewSCCost          REAL,
    Cost               REAL,
    NewCost            REAL,
    Rate               REAL,
    NewRate            REAL,
    Payer              INTEGER,
    Deduction          REAL,
    Note               TEXT(160),
    Note2              TEXT(160),
    PodgrNo            INTEGER,
    DateSaveXML        REAL,
    DocNoXML           TEXT(40),
    DocNameXML         TEXT(255),
    DocDateXML         REAL
);
-- The duplicate key of the imports and the tab's search by number.
CREATE INDEX Buildings_CadastralNo_DateSaveXML ON Buildings (CadastralNo, DateSaveXML);
-- A settlement's objects, and those of one group in it: spreading the rates reaches them by both.
CREATE INDEX Buildings_KLADR_VRIsNo ON Buildings (KLADR, VRIsNo);
CREATE INDEX Buildings_VRIsNo ON Buildings (VRIsNo);

CREATE TABLE Dictionary (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Address         TEXT(255),
    KLADR           TEXT(20),
    CadastralBlock  TEXT(20),
    CadastralNo     TEXT(20),
    Min1 REAL, Av1 REAL, Max1 REAL,
    Min2 REAL, Av2 REAL, Max2 REAL,
    Min3 REAL, Av3 REAL, Max3 REAL,
    Min4 REAL, Av4 REAL, Max4 REAL,
    Min5 REAL, Av5 REAL, Max5 REAL,
    Min6 REAL, Av6 REAL, Max6 REAL,
    Min7 REAL, Av7 REAL, Max7 REAL
);
CREATE INDEX Dictionary_KLADR ON Dictionary (KLADR);

-- The rate rows of a municipality go with it: no command deletes rate rows itself, so without
-- this a deleted municipality would leave rows that nothing shows or removes.
CREATE TRIGGER MOs_DeleteRates AFTER DELETE ON MOs
BEGIN
    DELETE FROM Rates WHERE MOsID = OLD.ID;
END;
