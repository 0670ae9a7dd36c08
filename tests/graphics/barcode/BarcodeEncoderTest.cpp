// Module strings, check digits, text write-back and encoding errors.
#include "graphics/barcode/BarcodeEncoder.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Works on local settings, so the text that EncodeBarcode writes back is dropped and the module
// string alone is returned.
QByteArray Encode(TzvbBarcodeType typ, const QByteArray& text, bool checksum = false,
                  TzvbCheckSumMethod method = csmModulo10) {
  TBarcodeSettings settings{text, typ, checksum, method};
  return EncodeBarcode(settings, "TQelBarcode");
}

// The counterpart of Encode: runs the encoder for its effect on settings.Text and ignores the
// modules.
QByteArray EncodedText(TzvbBarcodeType typ, const QByteArray& text, bool checksum,
                       TzvbCheckSumMethod method = csmModulo10) {
  TBarcodeSettings settings{text, typ, checksum, method};
  EncodeBarcode(settings, "TQelBarcode");
  return settings.Text;
}

// The good cases are the two ends of each range: 0 to 3 are white, 5 to 8 black and A to D
// half-height black, with width classes 1 to 4 in that order. The bad ones include the characters
// just past each range, where an off-by-one in the bounds would show.
TEST(BarcodeModules, AlphabetAndItsInternalError) {
  struct Case {
    char module;
    int widthClass;
    TzvbBarLineType kind;
  };
  for (const Case& c : {Case{'0', 1, TzvbBarLineType::white}, Case{'3', 4, TzvbBarLineType::white},
                        Case{'5', 1, TzvbBarLineType::black}, Case{'8', 4, TzvbBarLineType::black},
                        Case{'A', 1, TzvbBarLineType::black_half},
                        Case{'D', 4, TzvbBarLineType::black_half}}) {
    int widthClass = 0;
    TzvbBarLineType kind{};
    ModuleElement(c.module, "TQelBarcode", widthClass, kind);
    EXPECT_EQ(widthClass, c.widthClass) << c.module;
    EXPECT_EQ(kind, c.kind) << c.module;
  }
  for (char bad : {'4', '9', 'E', 'a', ' '}) {
    int widthClass = 0;
    TzvbBarLineType kind{};
    try {
      ModuleElement(bad, "TQelBarcode", widthClass, kind);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EBarcodeError& e) {
      EXPECT_EQ(e.Message(), "TQelBarcode: internal Error");
    }
  }
}

// The weights are 3 and 1 in turn, starting with 3 at the last digit. For 1234567 that is
// 21+6+15+4+9+2+3 = 60, already a multiple of ten, so 0 is appended. With csmNone the text comes
// back unchanged.
TEST(BarcodeModules, DoCheckSummingAppendsTheModulo10Digit) {
  EXPECT_EQ(DoCheckSumming("590123412345", csmModulo10), "5901234123457");
  EXPECT_EQ(DoCheckSumming("1234567", csmModulo10), "12345670");
  EXPECT_EQ(DoCheckSumming("03600029145", csmModulo10), "036000291452");
  EXPECT_EQ(DoCheckSumming("1234567", csmNone), "1234567");
}

// The padded or completed text each symbology stores back.
TEST(BarcodeModules, TextWrittenBack) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    bool checksum;
    TzvbCheckSumMethod method;
    const char* stored;
  };
  // Worked values for the less obvious rows. UPC-E 425261 expands to 04210000526, whose weighted
  // sum is 46, so its digit is 4; number system 1 adds 3, giving 49 and digit 1. The supplements
  // weigh 3 and 9 from the right and keep the last digit of the sum: 00123 gives 9+18+3 = 30,
  // hence 0, and 07 gives 21, hence 1. Interleaved 2 of 5 codes digits in pairs, so an odd count
  // gets a leading zero.
  const Case cases[] = {
      {bcCodeEAN13, "590123412345", true, csmModulo10, "5901234123457"},
      {bcCodeEAN13, "5901234123450", true, csmModulo10, "5901234123457"},
      {bcCodeEAN13, "123", false, csmModulo10, "0000000000123"},
      // The first seven digits are the data, the eighth the check digit.
      {bcCodeEAN8, "12345678", true, csmModulo10, "12345670"},
      {bcCodeEAN8, "1234567", true, csmModulo10, "12345670"},
      {bcCodeEAN8, "55", false, csmModulo10, "00000055"},
      {bcCode_2_5_interleaved, "123", false, csmModulo10, "0123"},
      {bcCode_2_5_interleaved, "1234567", true, csmModulo10, "12345670"},
      {bcCode_2_5_industrial, " 123 ", false, csmModulo10, "123"},
      {bcCodeUPC_A, "12", false, csmModulo10, "000000000012"},
      {bcCodeUPC_A, "036000291450", true, csmModulo10, "036000291452"},
      // Without a check rule the given twelfth digit stays.
      {bcCodeUPC_A, "036000291459", true, csmNone, "036000291459"},
      // The check digit of UPC-E is that of the UPC-A number it stands for.
      {bcCodeUPC_E0, "4252610", true, csmModulo10, "4252614"},
      {bcCodeUPC_E1, "4252610", true, csmModulo10, "4252611"},
      {bcCodeUPC_E0, "4252619", true, csmNone, "4252619"},
      {bcCodeUPC_Supp5, "123", true, csmModulo10, "001230"},
      {bcCodeUPC_Supp5, "52495", false, csmModulo10, "52495"},
      {bcCodeUPC_Supp2, "7", true, csmModulo10, "071"},
      {bcCode39Extended, "abc", false, csmModulo10, "abc"},
      {bcCode93Extended, "x+y", false, csmModulo10, "x+y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodedText(c.typ, c.text, c.checksum, c.method), c.stored)
        << BCdata[c.typ].Name << " \"" << c.text << "\"";
  }
}

// Text kept in its completed form encodes the same symbol again.
TEST(BarcodeModules, StoredTextEncodesTheSameSymbol) {
  for (TzvbBarcodeType typ : {bcCodeEAN8, bcCodeEAN13, bcCodeUPC_A, bcCodeUPC_E0,
                              bcCodeUPC_Supp2, bcCodeUPC_Supp5, bcCode_2_5_interleaved}) {
    // The same settings object serves both calls, so the second one reads the text the first
    // stored. EAN-8, for example, then gets 12345670 and has to treat the eighth digit as the
    // check digit instead of adding another.
    TBarcodeSettings settings{"1234567", typ, true, csmModulo10};
    const QByteArray first = EncodeBarcode(settings, "TQelBarcode");
    EXPECT_EQ(EncodeBarcode(settings, "TQelBarcode"), first) << BCdata[typ].Name;
  }
}

// The messages are compared in full, so their wording, including the differing prefixes, is part
// of what callers may rely on. Note the pair with TextWrittenBack: EAN13 pads "123" when no
// checksum is asked for, but rejects it when one is asked for with csmNone.
TEST(BarcodeModules, EncodingErrors) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    bool checksum;
    TzvbCheckSumMethod method;
    const char* message;
  };
  const Case cases[] = {
      {bcCodeEAN13, "12A", false, csmModulo10, "Barcode must be numeric"},
      {bcCode128C, "12&B;AB", false, csmModulo10, "Barcode must be numeric"},
      {bcCode93, "abc", false, csmModulo10, "TQelBarcode:Code93 bad Data <abc>"},
      {bcCodeCodabar, "12X", false, csmModulo10, "TQelBarcode:Codabar bad Data <12X>"},
      {bcCodeEAN13, "12345678901234", false, csmModulo10, "Invalid Text len (EAN13)"},
      {bcCodeEAN13, "123", true, csmNone, "Invalid Text len (EAN13)"},
      {bcCodeEAN8, "1234567", true, csmNone, "Invalid Text len (EAN8)"},
      {bcCodeEAN8, "123456789", false, csmModulo10, "Invalid Text len (EAN8)"},
      {bcCodeUPC_A, "1234567890123", false, csmModulo10, "Invalid Text len (UPC_A)"},
      {bcCodeUPC_E0, "12345678", false, csmModulo10, "Invalid Text len (UPC_E0)"},
      // Set C has no function 2, 3 or 4 and no shift.
      {bcCode128C, "12&4;34", false, csmModulo10, "Invalid Barcode"},
      {bcCode128C, "12&2;34", false, csmModulo10, "Invalid Barcode"},
      {bcCode128C, "12&S;34", false, csmModulo10, "Invalid Barcode"},
      {bcCode128C, "123", false, csmModulo10, "Invalid Barcode"},
      {bcCode128A, "lower", false, csmModulo10, "Invalid Barcode"},
      {bcCode128B, "caf\xe9", false, csmModulo10, "Invalid Barcode"},
      {bcCode128B, "x&S;", false, csmModulo10, "Invalid Barcode"},
      {bcCode128, "", false, csmModulo10, "Invalid Barcode"},
      {TzvbBarcodeType(25), "1", false, csmModulo10, "TQelBarcode: wrong BarcodeType"},
  };
  for (const Case& c : cases) {
    try {
      Encode(c.typ, c.text, c.checksum, c.method);
      // ADD_FAILURE records the miss and carries on, where FAIL would leave the function and skip
      // the remaining cases.
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const EBarcodeError& e) {
      EXPECT_EQ(e.Message(), c.message) << "\"" << c.text << "\"";
    }
  }
}

// Plain Code 39 drops what it can't encode, unlike Code 93, which throws for the same lower-case
// text in EncodingErrors. The asterisk is the start and stop character of Code 39, so as data it
// is dropped too.
TEST(BarcodeModules, Code39SkipsCharactersOutsideItsTable) {
  EXPECT_EQ(Encode(bcCode39, "ab"), Encode(bcCode39, ""));
  EXPECT_EQ(Encode(bcCode39, "A*b"), Encode(bcCode39, "A"));
}

// Automatic set choice against the same symbol spelled out with set tokens.
TEST(BarcodeModules, Code128ChoosesSets) {
  struct Case {
    const char* text;
    TzvbBarcodeType startSet;
    const char* spelled;
  };
  // Five digits after letters are worth a switch to set C, with the odd one back in B, while a
  // closing run of four stays in B. Eight digits alone start in C, four alone in B. One control
  // character among lower-case letters takes a shift, but two followed by lower case start in A
  // and then change set. The last case shows that tokens typed into the text are removed under
  // automatic choice.
  for (const Case& c : {Case{"AB12345", bcCode128B, "AB&C;1234&B;5"},
                        Case{"AB1234", bcCode128B, "AB1234"},
                        Case{"12345678", bcCode128C, "12345678"},
                        Case{"1234", bcCode128B, "1234"},
                        Case{"\x01" "ABC", bcCode128A, "\x01" "ABC"},
                        Case{"ab\x01" "cd", bcCode128B, "ab&S;\x01" "cd"},
                        Case{"\x01\x02" "ab", bcCode128A, "\x01\x02&B;ab"},
                        Case{"&C;AB&S;12", bcCode128B, "AB12"}}) {
    // Comparing whole module strings also covers the start code and the check character, which
    // depends on the start code and on the position of the codes after it.
    EXPECT_EQ(Encode(bcCode128, c.text), Encode(c.startSet, c.spelled)) << c.text;
  }
}

// A set token for the set in use adds no code: in sets A and B that code would be FNC4.
TEST(BarcodeModules, Code128SetTokenForTheCurrentSetEmitsNothing) {
  EXPECT_EQ(Encode(bcCode128B, "A&B;B"), Encode(bcCode128B, "AB"));
  EXPECT_EQ(Encode(bcCode128A, "X&a;Y"), Encode(bcCode128A, "XY"));
  EXPECT_EQ(Encode(bcCode128C, "12&C;34"), Encode(bcCode128C, "1234"));
  // The reverse check: an explicit function 4 must still add its code, or the three lines above
  // could pass because such codes get lost altogether.
  EXPECT_NE(Encode(bcCode128B, "A&4;B"), Encode(bcCode128B, "AB"));
}

// The check digit covers the data and not the leading FNC1: for 12 it is 2*3 + 1 = 7, hence 3, and
// the symbol equals that of 123. StripCode128Tokens removes tokens it knows, in either case, and
// leaves an unknown one such as &Q; in place.
TEST(BarcodeModules, Ean128StartsWithFnc1AndMayCarryACheckDigit) {
  EXPECT_EQ(Encode(bcCodeEAN128C, "0112"), Encode(bcCode128C, "&1;0112"));
  EXPECT_EQ(Encode(bcCodeEAN128C, "01&FNC1;12"), Encode(bcCode128C, "&1;01&1;12"));
  EXPECT_EQ(Encode(bcCodeEAN128B, "12", true), Encode(bcCode128B, "&1;123"));
  EXPECT_EQ(Encode(bcCodeEAN128B, "12", true, csmNone), Encode(bcCode128B, "&1;12"));
  EXPECT_EQ(StripCode128Tokens("&C;01&FNC1;12&s;x&Q;"), "0112x&Q;");
}

// Four bits, highest first. A one is a wide bar and a narrow space ("60"), a zero a narrow bar and
// a wide space ("51"), so 5, binary 0101, becomes 51605160.
QByteArray MsiDigit(int digit) {
  QByteArray modules;
  for (int bit = 3; bit >= 0; --bit) modules += (digit >> bit) & 1 ? "60" : "51";
  return modules;
}

// MSI's check digit is the standard modulo-10 (Luhn) digit over the digit values.
TEST(BarcodeModules, MsiCheckDigit) {
  struct Case {
    const char* text;
    int check;
  };
  // For 1234567 every second digit from the right, starting with the last, is doubled and its
  // digits added: 5+6+1+4+6+2+2 = 26, hence 4. A doubled 9 is 18 and counts 9 again, so eleven
  // nines give 99 and the digit 1.
  for (const Case& c : {Case{"1234567", 4}, Case{"80523", 4}, Case{"0", 0}, Case{"9", 1},
                        Case{"99999999999", 1}}) {
    // The symbol is the start "60", the data digits, the check digit and the stop "515". The check
    // digit is expected although Encode is called without a checksum.
    QByteArray expected = "60";
    for (const char* d = c.text; *d; ++d) expected += MsiDigit(*d - '0');
    expected += MsiDigit(c.check) + "515";
    EXPECT_EQ(Encode(bcCodeMSI, c.text), expected) << c.text;
  }
}

TEST(BarcodeModules, SymbolsWithoutAStandardReader) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    const char* modules;
  };
  // With no decoder to ask, the modules are spelled out. In PostNet, 5 is a tall bar and A a short
  // one: after the start "51", the digit 1 is short, short, short, tall, tall, and a last tall bar
  // closes the symbol. Interleaved "12" puts the 1 in the bars (6,5,5,5,6) and the 2 in the spaces
  // between them (0,1,0,0,1), framed by 5050 and 605.
  for (const Case& c : {Case{bcCodePostNet, "1", "51A1A1A151515"},
                        Case{bcCodePostNet, "07", "515151A1A1A151A1A1A1515"},
                        Case{bcCode_2_5_industrial, "1", "55055050" "6050505060" "55050550"},
                        Case{bcCode_2_5_matrix, "1", "705050" "605060" "70505"},
                        Case{bcCode_2_5_interleaved, "12", "50506051505061605"}}) {
    EXPECT_EQ(Encode(c.typ, c.text), c.modules) << BCdata[c.typ].Name;
  }
}

}  // namespace
}  // namespace qel
