#pragma once

// The fixture database of the tax-potential tabs (municipalities, settlements, tax rates): what
// TaxFixture.h fills a copy of the template with, and the screenshots show.

// Region 76; decimals: specific costs 2, costs 2, rates 2, levies 0.
//
// Municipalities and their settlements (district = characters 3 to 5 of the code):
//   MO 1 "Город"  : settlement 1 7600100000100 (district 001), settlement 4 7600100000200
//                   (district 001, no plots), settlement 3 7600200000300 (district 002): it spans
//                   two districts, so the municipalities tab lists it once per district
//   MO 2 "Район"  : settlement 2 7600200000100 (district 002)
//   MO 3 "Пустое" : no settlement (listed whatever the address, with empty sums)
//
// Rates (Rate / NewRate, %), one row per municipality and use kind:
//   use kind 15 (category 3, segment 3): MO 1 1.5 / 2.0   MO 2 0.5 / 1.0   MO 3 1.5 / 1.5
//   use kind 17 (category 3, segment 5): MO 1 1.0 / 1.5   MO 2 1.5 / 1.5
//   use kind  2 (category 1, segment 1): MO 1 0.3 / 0.3   MO 2 0.3 / 0.6
//   use kind 14 (category 3, segment 2): none, so plot 5 enters no sum, area or minimum
//
// Plots: a levy is ROUND(ROUND(Cost, 2) * Rate / 100, 0), halves to even; a plot that pays no tax
// (Payer 0, or a name excluded by the settings) adds 0 to the levies but still its area and
// specific costs.
// plot settl. kind name                     Area   SCCost NewSCCost Cost    NewCost Payer  Sbor NewSbor
//  1    1     15   Землепользование          1000   100    150      100000  150000  1      1500  3000
//  2    1     17   Землепользование          2000    50     60      100000  120000  1      1000  1800
//  3    1     15   Землепользование           500   200    200      100000  100000  0         0     0
//  4    3     15   Землепользование          1000    80    100       80000  100000  1      1200  2000
//  5    3     14   Землепользование          3000    10     10       30000   30000  1      (no rate)
//  6    2     15   Землепользование          4000    25     50      100100  200000  1       500  2000
//                                                                   (500.5 rounds to even: 500)
//  7    2      2   Землепользование         10000     3.334  5       33330   50000  1       100   300
//                                                                   (99.99 -> 100)
//  8    2     17   Единое землепользование   1000    40     40       40000   40000  1       600   600
//  9    2     17   Обособленный участок       700    60     70       30000   35000  0         0     0
//
// The average specific cost weights each plot's specific cost, rounded to 2 decimals, by its area
// over the area of the same plots (plot 7: 3.33).
//
// Municipalities, no category, the whole region, no exclusion:
//   MO  Sbor  NewSbor Change Ratio Area  Min   Max MinNew MaxNew Average  AverageNew
//   1   3700  6800    3100   1,84  4500  50    200  60    200    84,44    104,44   (380000/4500, 470000/4500)
//   2   1200  2900    1700   2,42 15700   3,33  60   5     70    13,71     21,59   (215300/15700, 339000/15700)
//   3   -     -       -      -       -   -     -    -     -      -         -
//   rows: Город (district 001), Город (district 002), Пустое, Район
//   footer, each municipality once: 4900, 9700, 4800, 1,98 (9700/4900), 20200, minimum 3,33 and 5,
//   maximum 200 and 200, average 29,47 (595300/20200) and 40,05 (809000/20200)
// Category 3: MO 2 loses plot 7: 1100, 2600, 1500, 2,36, 5700, 25, 60, 40, 70, 31,93 (182000/5700),
//   50,70; footer 4800, 9400, 4600, 1,96, 10200, 25, 40, 200, 200, 55,10, 74,41.
// Both exclusions on: MO 2 1200 -> 600 (plot 8 out), NewSbor 2900 -> 2300, ratio 3,83; footer
//   4300, 9100, 4800, 2,12.
// District 001 (7600100000000): Город (district 001) with plots 1-3: 2500, 4800, 2300, 1,92, 3500,
//   50, 200, 60, 200, 85,71, 105,71; and Пустое.
//
// Settlements, no category, the whole region:
//   settl. MO  Sbor NewSbor Change Ratio Area  Count Min  Max MinNew MaxNew Average AverageNew
//   1      1   2500 4800    2300   1,92  3500  3     50   200  60    200    85,71   105,71
//   2      2   1200 2900    1700   2,42 15700  4      3,33 60   5     70    13,71    21,59
//   3      1   1200 2000     800   1,67  1000  1     80    80 100    100    80,00   100,00
//   4      1   -    -        -     -        -  -     -     -   -      -      -       -
//   footer: 4900, 9700, 4800, 1,98, 20200, 8 plots, minimum 3,33 and 5, maximum 200 and 200, average
//   of the rounded settlement averages 29,47 (595232/20200) and 40,05 (808948/20200)
//
// Tax rates, category 3 (rows: segment, Rate, NewRate, Sbor, NewSbor, share %, planned share %,
// change, ratio, area, min, min planned, average, average planned, max, max planned):
//   Город:  3  1,50 2,00 2700 5000 72,97 73,53 2300 1,85 2500  80 100 112 140 200 200  (plots 1, 3, 4)
//           5  1,00 1,50 1000 1800 27,03 26,47  800 1,80 2000  50  60  50  60  50  60  (plot 2)
//           footer 3700 6800 3100 1,84 4500 50 60 84,44 104,44 200 200 (the municipalities tab's row)
//   Район:  3  0,50 1,00  500 2000 45,45 76,92 1500 4,00 4000  25  50  25  50  25  50  (plot 6)
//           5  1,50 1,50  600  600 54,55 23,08    - 1,00 1700  40  40 48,24 52,35 60 70 (plots 8, 9)
//           footer 1100 2600 1500 2,36 5700 25 40 31,93 50,70 60 70; both exclusions on: segment 5
//           pays 0, footer 500 2000 1500 4,00
//   no municipality, district 002: each plot at its own municipality's rates
//           3  1700 4000 73,91 86,96 2300 2,35 5000 25 50 36 60 80 100 (plots 4, 6)
//           5   600  600 26,09 13,04    - 1,00 1700 (plots 8, 9); footer 2300 4600 2300 2,00 6700
//           25 40 39,10 58,06 80 100
//   no municipality, the region: 3 3200 7000, 5 1600 2400; footer 4800 9400 4600 1,96 10200 25 40
//           55,10 74,41 200 200 (the municipalities tab's footer for category 3)
// Category 1, Район: segment 1 0,30 0,60 100 300 (plot 7: 99.99 -> 100). The region's categories 1
// and 3 add up to 4900 and 9700.
//
// The plots tab's levies add up to the same 4900 and 9700.
inline const char* const kTaxFixtureSql =
    "UPDATE ProjectData SET KLADR = '7600000000000', LenSCCost = 2, LenCost = 2, LenRate = 2, LenSbor = 0;"
    "INSERT INTO MOs (ID, Name) VALUES (1, 'Город'), (2, 'Район'), (3, 'Пустое');"
    "INSERT INTO Posels (ID, MOsID, KLADR) VALUES (1, 1, '7600100000100'), (2, 2, '7600200000100'),"
    " (3, 1, '7600200000300'), (4, 1, '7600100000200');"
    "INSERT INTO Rates (VRIsID, MOsID, Rate, NewRate) VALUES (15, 1, 1.5, 2.0), (17, 1, 1.0, 1.5),"
    " (2, 1, 0.3, 0.3), (15, 2, 0.5, 1.0), (17, 2, 1.5, 1.5), (2, 2, 0.3, 0.6), (15, 3, 1.5, 1.5);"
    "INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, Name, VRIsID, PoselsID, Area, SCCost, NewSCCost, Cost,"
    " NewCost, Payer) VALUES"
    " (1, '76:01:0000001:0001', '76:01:0000001:0001', 'Землепользование', 15, 1, 1000, 100, 150, 100000,"
    " 150000, 1),"
    " (2, '76:01:0000001:0002', '76:01:0000001:0002', 'Землепользование', 17, 1, 2000, 50, 60, 100000,"
    " 120000, 1),"
    " (3, '76:01:0000001:0003', '76:01:0000001:0003', 'Землепользование', 15, 1, 500, 200, 200, 100000,"
    " 100000, 0),"
    " (4, '76:02:0000001:0004', '76:02:0000001:0004', 'Землепользование', 15, 3, 1000, 80, 100, 80000,"
    " 100000, 1),"
    " (5, '76:02:0000001:0005', '76:02:0000001:0005', 'Землепользование', 14, 3, 3000, 10, 10, 30000,"
    " 30000, 1),"
    " (6, '76:02:0000001:0006', '76:02:0000001:0006', 'Землепользование', 15, 2, 4000, 25, 50, 100100,"
    " 200000, 1),"
    " (7, '76:02:0000001:0007', '76:02:0000001:0007', 'Землепользование', 2, 2, 10000, 3.334, 5, 33330,"
    " 50000, 1),"
    " (8, '76:02:0000001:0008', '76:02:0000001:0008', 'Единое землепользование', 17, 2, 1000, 40, 40, 40000,"
    " 40000, 1),"
    " (9, '76:02:0000001:0009', '76:02:0000001:0009', 'Обособленный участок', 17, 2, 700, 60, 70, 30000,"
    " 35000, 0);";
