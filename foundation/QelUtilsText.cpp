// Text searching and rewriting, number and formula tests, column letters, bits and characters.
#include <QStringList>
#include <array>
#include <climits>

#include "foundation/QelUtils.h"

namespace qel {
namespace {

// Positions below 1 count as 1; answers the 0-based index to start from.
int StartIndex(int start) { return start < 1 ? 0 : start - 1; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The cast to unsigned char matters where char is signed: a byte such as 0xB0 would otherwise
// become negative and never equal a code unit. Bytes are compared by number, so those from 0x80 up
// match U+0080 to U+00FF without a code page conversion.
bool InChars(QChar ch, const AnsiString& chars) {
  for (const char c : chars)
    if (ch.unicode() == static_cast<unsigned char>(c)) return true;
  return false;
}

// Does Mask match S at offset `at`, over the whole mask, OneChar matching anything?
bool MatchesAt(const WideString& s, qsizetype at, QStringView mask, QChar oneChar) {
  // This bounds test lets callers pass an offset they have not checked. An empty mask fits at each
  // offset from 0 to the size of s.
  if (at < 0 || at + mask.size() > s.size()) return false;
  for (qsizetype i = 0; i < mask.size(); ++i)
    if (mask[i] != oneChar && mask[i] != s[at + i]) return false;
  return true;
}

constexpr std::array<std::uint32_t, 32> MakeBitMasks() {
  std::array<std::uint32_t, 32> masks{};
  for (int i = 0; i < 32; ++i) masks[i] = 1u << i;
  return masks;
}
constexpr std::array<std::uint32_t, 32> kBitMasks = MakeBitMasks();

// Callers must rule out a negative n first, and the memory behind data must reach word n / 32,
// since no length is known here.
std::uint32_t& Word(void* data, int n) { return static_cast<std::uint32_t*>(data)[n / 32]; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Searching and rewriting

int Pos(const WideString& SubStr, const WideString& S, int Start) {
  // An empty SubStr counts as not found, whereas indexOf would report it at the starting place.
  if (SubStr.isEmpty() || StartIndex(Start) >= S.size()) return 0;
  // indexOf answers -1 when nothing is found, so adding 1 gives both the 1-based position and the
  // 0 for "not found".
  return static_cast<int>(S.indexOf(SubStr, StartIndex(Start), Qt::CaseSensitive)) + 1;
}

int PosText(const WideString& SubStr, const WideString& S, int Start) {
  return Pos(SubStr.toUpper(), S.toUpper(), Start);
}

int CharPos(char Ch, const AnsiString& S) { return static_cast<int>(S.indexOf(Ch)) + 1; }

int StrScan(const AnsiString& S, char Ch, int Start) {
  if (StartIndex(Start) >= S.size()) return 0;
  return static_cast<int>(S.indexOf(Ch, StartIndex(Start))) + 1;
}

int FindChars(const WideString& S, const AnsiString& Chars, int Start) {
  for (qsizetype i = StartIndex(Start); i < S.size(); ++i)
    if (InChars(S[i], Chars)) return static_cast<int>(i) + 1;
  return 0;
}

int BackFindChars(const WideString& S, const AnsiString& Chars, int Start) {
  // A Start past the end finds nothing; it is not pulled back to the last character. The test also
  // keeps S[i - 1] inside the text.
  if (Start > S.size()) return 0;
  for (int i = Start; i >= 1; --i)
    if (InChars(S[i - 1], Chars)) return i;
  return 0;
}

WideString ReplaceStr(const WideString& S, const WideString& OldPattern,
                      const WideString& NewPattern) {
  // QString::replace would insert NewPattern around every character for an empty pattern.
  if (OldPattern.isEmpty()) return S;
  WideString result = S;
  return result.replace(OldPattern, NewPattern, Qt::CaseSensitive);
}

AnsiString DeleteSepChar(const AnsiString& S) {
  AnsiString result = S;
  return result.replace(',', AnsiString());
}

bool TestByMask(const WideString& S, const WideString& Mask, QChar OneChar) {
  return S.size() == Mask.size() && MatchesAt(S, 0, Mask, OneChar);
}

// The mask is cut at each ManyChars: the first piece must start S, the last must end it, and those
// between are found in order, each at its leftmost place. Taking the leftmost leaves the most text
// for later pieces, so no backtracking is needed. With "*" as ManyChars, "a*b*d" on "axbxd" takes
// "a" at 0, "b" at 2 and "d" at 4.
bool MatchStr(const WideString& S, const WideString& Mask, QChar OneChar, QChar ManyChars) {
  if (!Mask.contains(ManyChars)) return TestByMask(S, Mask, OneChar);
  const QStringList parts = Mask.split(ManyChars);
  const QString& head = parts.first();
  const QString& tail = parts.last();
  if (!MatchesAt(S, 0, head, OneChar)) return false;
  qsizetype at = head.size();
  for (qsizetype p = 1; p + 1 < parts.size(); ++p) {
    const QString& segment = parts[p];
    if (segment.isEmpty()) continue;  // a run of ManyChars counts as one
    while (!MatchesAt(S, at, segment, OneChar)) {
      // The segment already reaches the end of S here, so no later offset could hold it.
      if (at + segment.size() >= S.size()) return false;
      ++at;
    }
    at += segment.size();
  }
  // The size test keeps the tail from reusing characters already matched: "ab*b" does not match
  // "ab", because nothing is left after the head.
  return tail.size() <= S.size() - at && MatchesAt(S, S.size() - tail.size(), tail, OneChar);
}

WideString _WStr(const char16_t* Buffer, int Count) {
  if (Buffer == nullptr) return WideString();
  // The count is tested before the character is read, so a buffer with a Count of 0 or more needs
  // no terminating zero within that length.
  qsizetype length = 0;
  while ((Count < 0 || length < Count) && Buffer[length] != 0) ++length;
  return WideString::fromUtf16(Buffer, length);
}

// ---------------------------------------------------------------------------------------------
// Numbers, formulas and cell texts

bool IsNumber(const AnsiString& S) {
  if (S.isEmpty()) return false;
  int points = 0;
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char c = S[i];
    if (c == '+' || c == '-') {
      // A sign is accepted only in first place and not as the whole text.
      if (i != 0 || S.size() == 1) return false;
    } else if (c == '.') {
      if (++points > 1) return false;
    } else if (!IsAsciiDigit(c)) {
      return false;
    }
  }
  return true;
}

bool IsAlphaAndNum(const AnsiString& S) {
  // Only the two ends have a fixed kind; letters and digits may mix between them, so "A1B2" passes
  // while "AB" and "12" do not.
  if (S.isEmpty() || !IsAsciiLetter(S.front()) || !IsAsciiDigit(S.back())) return false;
  for (const char c : S)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
  return true;
}

bool IsFormulaText(const WideString& S) {
  return S.size() >= 2 && S[0] == u'=' && S[1] != u'=';
}

WideString ConvertCellText(const WideString& S) {
  // Handled apart because the length test below returns texts of two characters unchanged.
  if (S == QStringLiteral("'=")) return QStringLiteral("=");
  if (S.size() < 3 || S[0] != u'\'') return S;
  qsizetype quotes = 0;
  while (quotes < S.size() && S[quotes] == u'\'') ++quotes;
  if (quotes == S.size() || S[quotes] != u'=') return S;
  WideString result = S;
  // One apostrophe goes and the others stay: "'=A1" becomes "=A1", and "''=A1" becomes "'=A1".
  return result.remove(quotes - 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Column letters and cell references

AnsiString ColToColText(int Col) {
  AnsiString text;
  // Letters count from 1 to 26 with no zero digit, hence the n - 1 in both steps. Col 27 starts as
  // n = 28, gives "B", then n = 1 gives "A", making "AB". The 64-bit n keeps Col + 1 from
  // overflowing at the largest int.
  for (qint64 n = qint64(Col) + 1; n > 0; n = (n - 1) / 26)
    text.prepend(static_cast<char>('A' + (n - 1) % 26));
  return text;
}

int ColTextToCol(const AnsiString& S) {
  if (S.isEmpty()) return -1;
  qint64 n = 0;
  for (const char c : S) {
    if (!IsAsciiLetter(c)) return -1;
    n = n * 26 + (QChar::toUpper(static_cast<char16_t>(c)) - u'A' + 1);
    // Testing after each letter also stops a long text before n itself could overflow. "AA" runs
    // through 1 and 27 and ends as column 26.
    if (n - 1 > INT_MAX) return -1;
  }
  return static_cast<int>(n - 1);
}

void ParseColRow(const AnsiString& S, int& Col, int& Row) {
  Col = -1;
  Row = -1;
  qsizetype letters = 0;
  while (letters < S.size() && IsAsciiLetter(S[letters])) ++letters;
  if (letters > 0) Col = ColTextToCol(S.left(letters));
  const AnsiString rest = S.mid(letters);
  if (rest.isEmpty()) return;
  // The digits are checked first because toInt would also accept a sign, as in "B-5". Col keeps
  // its value when only the row part is bad.
  for (const char c : rest)
    if (!IsAsciiDigit(c)) return;
  bool ok = false;
  const int row = rest.toInt(&ok);
  // A row too large for an int fails the conversion and leaves Row at -1.
  if (ok) Row = row;
}

// ---------------------------------------------------------------------------------------------
// Bits and characters

std::uint32_t BitSet32(std::uint32_t Value, int N) {
  return N >= 0 && N < 32 ? Value | kBitMasks[N] : Value;
}

std::uint32_t BitReset32(std::uint32_t Value, int N) {
  return N >= 0 && N < 32 ? Value & ~kBitMasks[N] : Value;
}

// The mask keeps the table index within 0 to 31 even for a negative N; -1 tests bit 31.
bool BitTest32(std::uint32_t Value, int N) { return (Value & kBitMasks[N & 31]) != 0; }

bool BitSet(void* Data, int N) {
  if (N < 0) return false;
  // The old state has to be read before the word is changed.
  const bool was = BitTest(Data, N);
  Word(Data, N) |= kBitMasks[N % 32];
  return was;
}

bool BitReset(void* Data, int N) {
  if (N < 0) return false;
  const bool was = BitTest(Data, N);
  Word(Data, N) &= ~kBitMasks[N % 32];
  return was;
}

bool BitTest(const void* Data, int N) {
  if (N < 0) return false;
  return (static_cast<const std::uint32_t*>(Data)[N / 32] & kBitMasks[N % 32]) != 0;
}

void SetBits(void* Data, int First, int Last) {
  if (Last < First || First < 0) return;
  if (Last - First + 1 < 8) {
    for (int n = First; n <= Last; ++n) Word(Data, n) |= kBitMasks[n % 32];
    return;
  }
  const int firstWord = First / 32;
  const int lastWord = Last / 32;
  // head covers the bits from First up in its word, tail those up to Last in its word. For 30 to
  // 69, head is bits 30 and 31 of word 0, word 1 is filled whole, and tail is bits 0 to 5 of word
  // 2.
  const std::uint32_t head = ~0u << (First % 32);
  const std::uint32_t tail = ~0u >> (31 - Last % 32);
  auto* words = static_cast<std::uint32_t*>(Data);
  if (firstWord == lastWord) {
    // With both ends in one word, only the overlap of the masks is the range; either alone would
    // set bits beyond it.
    words[firstWord] |= head & tail;
    return;
  }
  words[firstWord] |= head;
  for (int w = firstWord + 1; w < lastWord; ++w) words[w] = ~0u;
  words[lastWord] |= tail;
}

// This works on a single UTF-16 unit, so the two halves of a surrogate pair give two stars.
char WideCharToAnsiChar(QChar Ch) { return Ch.unicode() < 256 ? static_cast<char>(Ch.unicode()) : '*'; }

char WideCharToAnsiChar2(QChar Ch) { return Ch.unicode() < 256 ? static_cast<char>(Ch.unicode()) : ' '; }

}  // namespace qel
