#pragma once
// The record types of the binary workbook format, named once for the reader
// and the writer alike, so that the two sides cannot drift apart on a number.
// What a record holds is explained where it is parsed or written.
#include <cstdint>

namespace formats::biff {

namespace record {
// Substream framing.
inline constexpr std::uint16_t kBof = 0x0809;   // start of a substream (BIFF5 and later)
inline constexpr std::uint16_t kBof2 = 0x0009;  // ... in BIFF2, BIFF3 and BIFF4 streams
inline constexpr std::uint16_t kBof3 = 0x0209;
inline constexpr std::uint16_t kBof4 = 0x0409;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;

// The workbook globals.
inline constexpr std::uint16_t kFilePass = 0x002F;  // the rest of the stream is encrypted
inline constexpr std::uint16_t kWriteProt = 0x0086;
inline constexpr std::uint16_t kUsrExcl = 0x0194;
inline constexpr std::uint16_t kFileLock = 0x0195;
inline constexpr std::uint16_t kRrdInfo = 0x0196;
inline constexpr std::uint16_t kRrdHead = 0x0138;
inline constexpr std::uint16_t kInterfaceHdr = 0x00E1;
inline constexpr std::uint16_t kMms = 0x00C1;
inline constexpr std::uint16_t kInterfaceEnd = 0x00E2;
inline constexpr std::uint16_t kWriteAccess = 0x005C;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDsf = 0x0161;
inline constexpr std::uint16_t kRrTabId = 0x013D;
inline constexpr std::uint16_t kFnGroupCount = 0x009C;
inline constexpr std::uint16_t kWinProtect = 0x0019;
inline constexpr std::uint16_t kProtect = 0x0012;
inline constexpr std::uint16_t kPassword = 0x0013;
inline constexpr std::uint16_t kProt4Rev = 0x01AF;
inline constexpr std::uint16_t kProt4RevPass = 0x01BC;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kBackup = 0x0040;
inline constexpr std::uint16_t kHideObj = 0x008D;
inline constexpr std::uint16_t kDateMode = 0x0022;  // 1 = dates count from 1904
inline constexpr std::uint16_t kCalcPrecision = 0x000E;
inline constexpr std::uint16_t kRefreshAll = 0x01B7;
inline constexpr std::uint16_t kBookBool = 0x00DA;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kFormat = 0x041E;  // a number format string and its id
inline constexpr std::uint16_t kXf = 0x00E0;      // a cell style; points at its number format
inline constexpr std::uint16_t kXf3 = 0x0243;     // ... as BIFF3 numbers it
inline constexpr std::uint16_t kXf4 = 0x0443;     // ... and BIFF4
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kUsesElfs = 0x0160;
inline constexpr std::uint16_t kBoundSheet = 0x0085;  // one per sheet, in the workbook's order
inline constexpr std::uint16_t kCountry = 0x008C;
inline constexpr std::uint16_t kSst = 0x00FC;  // the shared string table
inline constexpr std::uint16_t kExtSst = 0x00FF;

// A worksheet: its settings.
inline constexpr std::uint16_t kIndex = 0x020B;
inline constexpr std::uint16_t kCalcMode = 0x000D;
inline constexpr std::uint16_t kCalcCount = 0x000C;
inline constexpr std::uint16_t kCalcRefMode = 0x000F;
inline constexpr std::uint16_t kCalcIter = 0x0011;
inline constexpr std::uint16_t kCalcDelta = 0x0010;
inline constexpr std::uint16_t kCalcSaveRecalc = 0x005F;
inline constexpr std::uint16_t kPrintRowCol = 0x002A;
inline constexpr std::uint16_t kPrintGrid = 0x002B;
inline constexpr std::uint16_t kGridSet = 0x0082;
inline constexpr std::uint16_t kGuts = 0x0080;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kHeader = 0x0014;
inline constexpr std::uint16_t kFooter = 0x0015;
inline constexpr std::uint16_t kHCenter = 0x0083;
inline constexpr std::uint16_t kVCenter = 0x0084;
inline constexpr std::uint16_t kSetup = 0x00A1;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kDbCell = 0x00D7;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kSelection = 0x001D;

// A worksheet: its cells.
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kFormula3 = 0x0206;  // FORMULA as BIFF3 numbers it
inline constexpr std::uint16_t kFormula4 = 0x0406;  // ... and BIFF4
inline constexpr std::uint16_t kString = 0x0207;    // a string formula result
inline constexpr std::uint16_t kShrFmla = 0x04BC;   // may sit between FORMULA and STRING
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;
}  // namespace record

// The substream kind a BOF record announces (after its 2-byte version).
inline constexpr std::uint16_t kWorkbookGlobals = 0x0005;
inline constexpr std::uint16_t kWorksheetSubstream = 0x0010;

}  // namespace formats::biff
