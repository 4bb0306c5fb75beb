-- Address classifier KLADR.mdb: the two tables the programs read.
-- CODE: 2 region, 3 district, 3 city, 3 locality and 2 actuality digits.
-- STATUS: "0" no centre, "1" centre of a district, "2" centre of the region, "3" both.
CREATE TABLE KLADR (
    NAME    TEXT(40),
    SOCR    TEXT(10),
    CODE    TEXT(13),
    "INDEX" TEXT(6),
    GNINMB  TEXT(4),
    UNO     TEXT(4),
    OCATD   TEXT(11),
    STATUS  TEXT(1)
);
CREATE INDEX KLADR_CODE ON KLADR (CODE);

-- Codes that are no longer valid and the codes that replace them.
CREATE TABLE ALTNAMES (
    OLDCODE TEXT(19),
    NEWCODE TEXT(19),
    "LEVEL" TEXT(1)
);
CREATE INDEX ALTNAMES_OLDCODE ON ALTNAMES (OLDCODE);
