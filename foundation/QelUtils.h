#pragma once
// Free routines shared by the grid, its editors, printing and the designer: persistent texts,
// temporary-file names, text searching and rewriting, number and formula tests, column letters
// and cell references, bit arrays, Chinese currency numerals. The routines that need fonts, the
// clipboard, canvases or windows are in graphics/QelUtilsCanvas.h.
//
// Texts are UTF-16 (WideString) unless a routine says ANSI (AnsiString, CP936). Text positions
// are 1-based, and 0 means "not found".
#include <cstdint>

#include "platform/core/AnsiText.h"
#include "platform/core/Files.h"
#include "platform/core/Types.h"

namespace qel {

class TStream;

// ---------------------------------------------------------------------------------------------
// Persistent texts and font records

// The document version written today; readers of older documents are told their version.
inline constexpr int QelCurrentVersion = 15;
// From this version on texts are stored as UTF-16LE, before it as ANSI bytes.
inline constexpr int QelUnicodeTextVersion = 9;

// Writes an int32 byte count (2 x the UTF-16 length) and the UTF-16LE code units.
// A 32-bit integer in the stored byte order (little-endian).
qint32 ReadInt32LE(TStream* Stream);
void WriteInt32LE(TStream* Stream, qint32 Value);
void SaveTextToStream(TStream* Stream, const WideString& Text);
// Reads a text written by SaveTextToStream. A count of 0 or less is the empty text; a count
// larger than what is left in the stream raises EReadError and allocates nothing.
WideString LoadTextFromStream(TStream* Stream);
// As LoadTextFromStream for Version 9 and later; below 9 the count is of ANSI bytes.
WideString LoadTextFromStream2(TStream* Stream, int Version);
// The text of a stored body (the bytes after its count) as LoadTextFromStream2 reads it.
WideString StoredTextFromBytes(const QByteArray& Body, int Version);

// ---------------------------------------------------------------------------------------------
// Temporary files

// A new name in the temporary folder: a fresh GUID text and ".tmp" or Ext. Prefix takes no part
// in the name. The file is not created.
QString GetTempFile();
QString GetTempFile(const QString& Prefix, const QString& Ext);

// ---------------------------------------------------------------------------------------------
// Searching and rewriting

int Pos(const WideString& SubStr, const WideString& S, int Start);
// As Pos, ignoring letter case.
int PosText(const WideString& SubStr, const WideString& S, int Start);
int CharPos(char Ch, const AnsiString& S);
int StrScan(const AnsiString& S, char Ch, int Start);
// First position at or after Start (below 1 counts as 1) holding one of Chars.
int FindChars(const WideString& S, const AnsiString& Chars, int Start);
// As FindChars, moving backward from Start to 1.
int BackFindChars(const WideString& S, const AnsiString& Chars, int Start);
// Every non-overlapping OldPattern, searched left to right, replaced by NewPattern.
WideString ReplaceStr(const WideString& S, const WideString& OldPattern,
                      const WideString& NewPattern);
AnsiString DeleteSepChar(const AnsiString& S);
// Same length, and each Mask character is OneChar or the character of S at that place.
bool TestByMask(const WideString& S, const WideString& Mask, QChar OneChar);
// Wildcard match of the whole of S: OneChar stands for one character, ManyChars for any run.
bool MatchStr(const WideString& S, const WideString& Mask, QChar OneChar, QChar ManyChars);
// The text of a zero-terminated wide buffer, at most Count characters (all when Count is -1).
WideString _WStr(const char16_t* Buffer, int Count);

// ---------------------------------------------------------------------------------------------
// Numbers, formulas and cell texts

bool IsNumber(const AnsiString& S);
bool IsAlphaAndNum(const AnsiString& S);
bool IsFormulaText(const WideString& S);
// The display form of a cell text: one apostrophe in front of "=" is the escape that keeps a
// text from being a formula, and is not shown.
WideString ConvertCellText(const WideString& S);
inline int Min(int A, int B) { return A < B ? A : B; }
inline int Max(int A, int B) { return A > B ? A : B; }

// ---------------------------------------------------------------------------------------------
// Column letters and cell references (columns counted from 0)

// 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA"; a negative column gives "".
AnsiString ColToColText(int Col);
// The inverse, either case; -1 for an empty text, a text with other characters than letters,
// or a column beyond the int32 range.
int ColTextToCol(const AnsiString& S);
// "B12" gives Col 1 and Row 12; a part that is missing or malformed stays -1.
void ParseColRow(const AnsiString& S, int& Col, int& Row);

// ---------------------------------------------------------------------------------------------
// Bits and characters

// Value with bit N set or cleared; Value unchanged when N is outside 0..31.
std::uint32_t BitSet32(std::uint32_t Value, int N);
std::uint32_t BitReset32(std::uint32_t Value, int N);
// Bit N mod 32 of Value.
bool BitTest32(std::uint32_t Value, int N);
// Bit arrays in memory: bit N is bit N mod 32 of the 32-bit word N div 32. BitSet and BitReset
// answer the bit's previous state. A negative N touches nothing and answers false.
bool BitSet(void* Data, int N);
bool BitReset(void* Data, int N);
bool BitTest(const void* Data, int N);
// Sets bits First to Last inclusive; nothing when Last < First or First < 0.
void SetBits(void* Data, int First, int Last);

// A character below 256 as that byte, any other as "*" (or as a blank with the second form).
char WideCharToAnsiChar(QChar Ch);
char WideCharToAnsiChar2(QChar Ch);

// ---------------------------------------------------------------------------------------------
// Chinese currency numerals

// Short form: zeros collapsed, "整" without fractional units; 0 gives "零元". A negative
// amount is written as its size after "负". "Error" for an amount of more than 15 integer digits.
WideString ChineseMoney(Currency Value);
// Full form: every place of the integer part with its unit, 角 and 分 always present.
WideString ChineseFullMoney(Currency Value);
// The Chinese numerals 0 to 31, as dates write their digits, months and days: "○", "一" ... "三十一".
extern const WideString ChiNums[32];

}  // namespace qel
