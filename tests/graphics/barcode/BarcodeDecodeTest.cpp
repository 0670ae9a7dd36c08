// Symbols a standard decoder must read back to their text.
#include "BarcodeDecoding.h"

#include "graphics/barcode/BarcodeEncoder.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// One row of the decoding table. The decoded text is spelled out because it often differs from the
// input: a check digit is added or filled in, UPC-E gains its number system digit in front, and an
// odd count of interleaved digits gains a leading zero.
struct DecodeCase {
  TzvbBarcodeType typ;
  const char* text;
  bool checksum;
  const char* decoded;
};

// googletest prints a failing parameter with this operator, found through the namespace of
// DecodeCase, so it has to stay in the same namespace as the struct.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
  return os << BCdata[c.typ].Name << " \"" << c.text << "\"";
}

// The settings, with any text the encoder completed, are dropped on return. A test that needs the
// completed text builds its own settings.
QByteArray Encode(TzvbBarcodeType typ, const char* text, bool checksum) {
  TBarcodeSettings settings{text, typ, checksum, csmModulo10};
  return EncodeBarcode(settings, "TQelBarcode");
}

// Only binds the parameter type. The table rows run as Symbologies/DecodeBack, apart from the
// plain DecodeBack tests below.
class DecodeBack : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBack, DecoderReadsTheText) {
  const DecodeCase& c = GetParam();
  const QByteArray modules = Encode(c.typ, c.text, c.checksum);
  // Symbologies of one module width and its multiples are drawn at ratio 2, the two-width
  // ones at the widest ratio they allow.
  const bool twoWidths = c.typ == bcCode39 || c.typ == bcCode39Extended ||
                         c.typ == bcCodeCodabar || c.typ == bcCode_2_5_interleaved;
  EXPECT_EQ(testing::Decode(testing::RenderModules(modules, 2, twoWidths ? 3.0 : 2.0)), c.decoded);
}

// Code 39 takes its own modulo 43 check character although the settings name csmModulo10: ABC-123
// sums to 10+11+12+36+1+2+3 = 75, and 75 - 43 = 32 is W.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, DecodeBack,
    ::testing::Values(
        DecodeCase{bcCodeEAN8, "1234567", true, "12345670"},
        DecodeCase{bcCodeEAN13, "590123412345", true, "5901234123457"},
        DecodeCase{bcCodeEAN13, "4006381333931", false, "4006381333931"},
        DecodeCase{bcCodeUPC_A, "036000291450", true, "036000291452"},
        DecodeCase{bcCodeUPC_E0, "4252610", true, "04252614"},
        DecodeCase{bcCodeUPC_E0, "1234575", true, "01234572"},
        DecodeCase{bcCodeUPC_E1, "4252610", true, "14252611"},
        DecodeCase{bcCode39, "CODE 39-TEST", false, "CODE 39-TEST"},
        DecodeCase{bcCode39, "ABC-123", true, "ABC-123W"},
        DecodeCase{bcCode39Extended, "Full ascii: a+b=c!", false, "Full ascii: a+b=c!"},
        DecodeCase{bcCode93, "CODE 93 $/+%", false, "CODE 93 $/+%"},
        DecodeCase{bcCode93Extended, "Code 93, lower & upper!", false, "Code 93, lower & upper!"},
        DecodeCase{bcCode128, "AB12345", false, "AB12345"},
        DecodeCase{bcCode128, "Hello 2026-12-12 world", false, "Hello 2026-12-12 world"},
        DecodeCase{bcCode128, "tab\there", false, "tab\there"},
        DecodeCase{bcCode128A, "QEL\tLIB", false, "QEL\tLIB"},
        DecodeCase{bcCode128B, "Mixed Case~", false, "Mixed Case~"},
        DecodeCase{bcCode128C, "01234567", false, "01234567"},
        DecodeCase{bcCode128B, "a&S;\tb", false, "a\tb"},
        DecodeCase{bcCodeEAN128, "0112345678901231", false, "0112345678901231"},
        DecodeCase{bcCodeCodabar, "31117013206375", false, "31117013206375"},
        DecodeCase{bcCodeCodabar, "12-$:/.+34", false, "12-$:/.+34"},
        DecodeCase{bcCode_2_5_interleaved, "1234567", true, "12345670"},
        DecodeCase{bcCode_2_5_interleaved, "00123456789", false, "000123456789"}));

// Every row of the parity tables: each leading digit of EAN-13 (0 reads as UPC-A, above) and
// each check digit of UPC-E in both number systems.
TEST(DecodeBack, EveryParityRowReads) {
  // No bars hold the leading digit; the parity pattern of the six left digits implies it.
  for (char d = '1'; d <= '9'; ++d) {
    const QByteArray ean = QByteArray(1, d) + "12345678901";
    TBarcodeSettings settings{ean, bcCodeEAN13, true, csmModulo10};
    const QByteArray modules = EncodeBarcode(settings, "TQelBarcode");
    // Encoding appends the check digit to settings.Text, so that is the expected value:
    // 112345678901 becomes 1123456789011.
    EXPECT_EQ(testing::Decode(testing::RenderModules(modules, 2, 2.0)), settings.Text.toStdString());
  }
  for (int numberSystem : {0, 1}) {
    for (const char* digits : {"123450", "123451", "123452", "123453", "123454", "123455",
                               "123456", "123457", "123458", "123459", "100000", "100003"}) {
      // The seventh digit is a placeholder that the check digit replaces. The sixth selects how
      // zeros are put back: 123450 stands for 01200000345, whose check digit is 5, so the text
      // becomes 1234505 and reads as 01234505.
      TBarcodeSettings settings{QByteArray(digits) + "0", numberSystem ? bcCodeUPC_E1 : bcCodeUPC_E0,
                                true, csmModulo10};
      const QByteArray modules = EncodeBarcode(settings, "TQelBarcode");
      EXPECT_EQ(testing::Decode(testing::RenderModules(modules, 2, 2.0)),
                char('0' + numberSystem) + settings.Text.toStdString());
    }
  }
}

TEST(DecodeBack, AddOnsAreReadWithTheirMainSymbol) {
  struct AddOnCase {
    TzvbBarcodeType typ;
    const char* text;
    const char* decoded;
  };
  // The text already has all 13 digits, so no check digit is requested.
  const QByteArray main = Encode(bcCodeEAN13, "9781234567897", false);
  // Add-ons carry their check in the parity pattern, not as a digit: 12 and 07 leave remainders 0
  // and 3 modulo 4, and so use different patterns.
  for (const AddOnCase& c : {AddOnCase{bcCodeUPC_Supp5, "52495", "9781234567897 52495"},
                             AddOnCase{bcCodeUPC_Supp5, "90000", "9781234567897 90000"},
                             AddOnCase{bcCodeUPC_Supp2, "12", "9781234567897 12"},
                             AddOnCase{bcCodeUPC_Supp2, "07", "9781234567897 07"}}) {
    const QByteArray addOn = Encode(c.typ, c.text, false);
    // The nine narrow spaces keep the last guard bar of the main symbol apart from the first bar
    // of the add-on.
    const QByteArray symbol = main + QByteArray(9, '0') + addOn;
    EXPECT_EQ(testing::Decode(testing::RenderModules(symbol, 2, 2.0), true), c.decoded) << c.text;
  }
}

}  // namespace
}  // namespace qel
