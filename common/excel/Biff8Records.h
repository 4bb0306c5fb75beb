#pragma once

#include <cstdint>

// Record numbers and fixed values of the BIFF8 workbook stream (the 97-2003 .xls format), shared
// by whatever reads or writes that stream.
namespace biff8 {

namespace rec {
inline constexpr std::uint16_t Formula = 0x0006;
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t DateMode = 0x0022;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t Header = 0x0014;
inline constexpr std::uint16_t Footer = 0x0015;
inline constexpr std::uint16_t ExternSheet = 0x0017;
inline constexpr std::uint16_t Name = 0x0018;
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t Window1 = 0x003D;
inline constexpr std::uint16_t Pane = 0x0041;
inline constexpr std::uint16_t Obj = 0x005D;
inline constexpr std::uint16_t CodePage = 0x0042;
inline constexpr std::uint16_t DefColWidth = 0x0055;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t WsBool = 0x0081;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t MulBlank = 0x00BE;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t AutoFilterInfo = 0x009D;
inline constexpr std::uint16_t Setup = 0x00A1;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t MsoDrawingGroup = 0x00EB;
inline constexpr std::uint16_t MsoDrawing = 0x00EC;
inline constexpr std::uint16_t MergedCells = 0x00E5;
inline constexpr std::uint16_t Sst = 0x00FC;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t SupBook = 0x01AE;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t String = 0x0207;
inline constexpr std::uint16_t Row = 0x0208;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t Style = 0x0293;
inline constexpr std::uint16_t Font = 0x0031;
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t Bof = 0x0809;
} // namespace rec

inline constexpr std::uint16_t kBiff8Version = 0x0600;
inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofSheet = 0x0010;
inline constexpr std::uint8_t kBoundSheetWorksheet = 0x00;
inline constexpr std::uint16_t kCodePageUtf16 = 1200;
inline constexpr int kMaxRecordData = 8224; // bytes of one record's data, CONTINUE aside
inline constexpr int kMaxMergesPerRecord = 1026;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxRows = 65536;

// The first number of our own formats; lower ones are built in.
inline constexpr std::uint16_t kFirstCustomFormat = 164;
inline constexpr std::uint16_t kTextFormat = 49; // "@"
// The 16 XF records every workbook begins with: 15 style records and the default cell format.
inline constexpr int kFixedXfCount = 16;
inline constexpr std::uint16_t kDefaultCellXf = 15;
// Font numbers skip 4.
inline constexpr std::uint16_t kBoldFont = 1;

// XF fields.
inline constexpr std::uint16_t kXfLocked = 0x0001;
inline constexpr std::uint16_t kXfStyle = 0x0004;
inline constexpr std::uint16_t kXfParentNone = 0xFFF0;
inline constexpr std::uint8_t kAlignGeneral = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3;
inline constexpr std::uint8_t kVAlignBottom = 2 << 4, kVAlignCenter = 1 << 4;
inline constexpr std::uint8_t kWrap = 0x08;
inline constexpr std::uint8_t kRotation90 = 90;
inline constexpr std::uint8_t kLineThin = 1;
inline constexpr std::uint8_t kColourAuto = 64;
inline constexpr std::uint8_t kColourBackground = 65;

// Flags of a string's header (XLUnicodeRichExtendedString).
inline constexpr std::uint8_t kStringHighByte = 0x01; // two bytes a character, else one
inline constexpr std::uint8_t kStringExtended = 0x04;
inline constexpr std::uint8_t kStringRich = 0x08;
// The result of a FORMULA record that holds no number: its last two bytes are 0xFFFF and its first
// byte says what it holds.
inline constexpr std::uint16_t kFormulaNotNumber = 0xFFFF;
inline constexpr std::uint8_t kFormulaString = 0, kFormulaBoolean = 1, kFormulaError = 2, kFormulaEmpty = 3;
// RK numbers: the value was multiplied by 100; the value is a 30-bit integer.
inline constexpr std::uint32_t kRkTimes100 = 0x01;
inline constexpr std::uint32_t kRkInteger = 0x02;

// Built-in name numbers.
inline constexpr std::uint8_t kNamePrintTitles = 0x07;
inline constexpr std::uint8_t kNameFilterDatabase = 0x0D;
inline constexpr std::uint16_t kNameHidden = 0x0001;
inline constexpr std::uint16_t kNameBuiltIn = 0x0020;
// Formula tokens of a name's reference.
inline constexpr std::uint8_t kPtgArea3d = 0x3B;
inline constexpr std::uint8_t kPtgMemFunc = 0x29;
inline constexpr std::uint8_t kPtgUnion = 0x10;

// WINDOW2 flags.
inline constexpr std::uint16_t kWinShowGrid = 0x0002;
inline constexpr std::uint16_t kWinShowHeaders = 0x0004;
inline constexpr std::uint16_t kWinFrozen = 0x0008;
inline constexpr std::uint16_t kWinShowZeros = 0x0010;
inline constexpr std::uint16_t kWinDefaultColour = 0x0020;
inline constexpr std::uint16_t kWinShowOutline = 0x0080;
inline constexpr std::uint16_t kWinFrozenNoSplit = 0x0100;
inline constexpr std::uint16_t kWinSelected = 0x0200;
inline constexpr std::uint16_t kWinActive = 0x0400;

// WSBOOL: the defaults plus "fit to pages".
inline constexpr std::uint16_t kWsBoolDefault = 0x04C1;
inline constexpr std::uint16_t kWsBoolFitToPage = 0x0100;
// SETUP flags.
inline constexpr std::uint16_t kSetupPortrait = 0x0002;
inline constexpr std::uint16_t kPaperA4 = 9;
// ROW flags: the default and "height set by hand".
inline constexpr std::uint16_t kRowDefault = 0x0100;
inline constexpr std::uint16_t kRowCustomHeight = 0x0040;

} // namespace biff8
