/*
 * Checks the basic value types and arithmetic: day-count dates, fixed-point currency, the 80-bit
 * extended format, MulDiv, rounding and random numbers. Conversions are mostly run in both
 * directions from one table, so a row pins the encoder and the decoder to the same pair.
 * Floating-point results are compared as bit patterns where the sign of zero or a NaN matters,
 * since ordinary equality cannot see either. Range and validity errors are checked by exception
 * type alone.
 */
#include "platform/core/Types.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"

using namespace qel;

namespace {

// One day count with the calendar and clock parts it stands for; value must be what the parts
// encode to, because the row is used in both directions.
struct DateCase {
  TDateTime value;
  int year, month, day, hour, min, sec, msec;
};

// Whole days count from 1899-12-30 and the fraction is the time of day. In the last row
// 12:34:56.789 is 45296 seconds and 789 milliseconds, or 45296789 milliseconds, divided by the
// length of a day.
const DateCase dateCases[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 0},
    {2.0, 1900, 1, 1, 0, 0, 0, 0},
    {36526.0, 2000, 1, 1, 0, 0, 0, 0},
    {45351.5, 2024, 2, 29, 12, 0, 0, 0},
    {-1.25, 1899, 12, 29, 6, 0, 0, 0},  // before the epoch the fraction is still the time
    {45351.0 + 45296789.0 / MSecsPerDay, 2024, 2, 29, 12, 34, 56, 789},
};

}  // namespace

TEST(DateTime, EncodesAndDecodesDaysSinceTheEpoch) {
  for (const DateCase& c : dateCases) {
    SCOPED_TRACE(c.value);
    const TDateTime date = EncodeDate(c.year, c.month, c.day);
    const TDateTime time = EncodeTime(c.hour, c.min, c.sec, c.msec);
    // Below zero the time is subtracted to keep the fraction's size as the time: 1899-12-29 is -1,
    // and 06:00 gives -1 - 0.25 = -1.25. Adding it would give -0.75.
    EXPECT_DOUBLE_EQ(date < 0 ? date - time : date + time, c.value);
    int y, m, d, h, n, s, z;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, z);
    EXPECT_EQ(std::tie(y, m, d, h, n, s, z),
              std::tie(c.year, c.month, c.day, c.hour, c.min, c.sec, c.msec));
    const QDateTime q(QDate(c.year, c.month, c.day), QTime(c.hour, c.min, c.sec, c.msec));
    EXPECT_EQ(DateTimeToQDateTime(c.value), q);
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), c.value);
  }
}

TEST(DateTime, TimeJustBeforeMidnightRoundsIntoTheNextDay) {
  // Only about 0.009 milliseconds short of midnight, so rounding to milliseconds reaches 24:00.
  // That has to carry through day, month and year.
  const TDateTime almost = EncodeDate(2024, 12, 31) + 0.9999999999;
  EXPECT_EQ(DateTimeToQDateTime(almost), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
}

TEST(DateTime, InvalidPartsAndValuesRaise) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(99, 12, 31), EConvertError);  // no date before MinDateTime
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  int y, m, d;
  EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
  // No calendar date corresponds to such a day count; it has to be caught before the value is
  // converted to an integer.
  EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
  EXPECT_THROW(QDateToDateTime(QDate()), EConvertError);
}

TEST(Currency, ConvertsFromDoubleWithBankersRounding) {
  // Products with exactly representable halves in ten-thousandths.
  EXPECT_EQ(Currency::FromDouble(0.03125).Scaled(), 312);  // 312.5 -> even
  EXPECT_EQ(Currency::FromDouble(0.09375).Scaled(), 938);  // 937.5 -> even
  EXPECT_EQ(Currency::FromDouble(-0.03125).Scaled(), -312);
  EXPECT_EQ(Currency::FromDouble(12.5).Scaled(), 125000);
  // In ten-thousandths this is 1e19, above the 64-bit limit of about 9.22e18.
  EXPECT_THROW(Currency::FromDouble(1e15), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), EOverflow);
}

TEST(Currency, ArithmeticIsExactAndRoundsHalfToEven) {
  const auto c = Currency::FromScaled;
  EXPECT_EQ(Currency::FromDouble(1.5) * Currency::FromDouble(2.25), Currency::FromDouble(3.375));
  EXPECT_EQ(c(1) * c(5000), c(0));  // 0.5 units -> even
  EXPECT_EQ(c(3) * c(5000), c(2));  // 1.5 units -> even
  // One third is 3333.33 units and rounds down; two thirds is 6666.67 and rounds up, with the same
  // size for the negative.
  EXPECT_EQ(Currency(1) / Currency(3), c(3333));
  EXPECT_EQ(Currency(2) / Currency(3), c(6667));
  EXPECT_EQ(Currency(-2) / Currency(3), c(-6667));
  EXPECT_EQ(Currency(5) - Currency(7), Currency(-2));
  const Currency max = c(std::numeric_limits<int64_t>::max());
  EXPECT_THROW(max + c(1), EOverflow);
  EXPECT_THROW(max * Currency(2), EOverflow);
  // The smallest 64-bit value has no positive counterpart, so negating it overflows.
  EXPECT_THROW(-c(std::numeric_limits<int64_t>::min()), EOverflow);
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}

TEST(Currency, StoresLittleEndianTenThousandths) {
  using Bytes = std::array<uint8_t, 8>;
  // One unit of currency is 10000 ten-thousandths, 0x2710, stored low byte first. The negative
  // below it is the two's complement of the same number.
  EXPECT_EQ(EncodeCurrency(Currency(1)), (Bytes{0x10, 0x27, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeCurrency(Currency(-1)), (Bytes{0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  const Currency odd = Currency::FromScaled(-1234567890123456789);
  // The fixed bytes above settle the byte order; this checks that a large negative value keeps all
  // eight bytes on the way back.
  EXPECT_EQ(DecodeCurrency(EncodeCurrency(odd)), odd);
}

namespace {

// Builds the ten bytes by hand, independently of EncodeExtended: the 64-bit mantissa low byte
// first, then 16 bits holding the sign at the top and the exponent below it.
TExtendedBytes Extended(uint64_t mantissa, unsigned signAndExponent) {
  TExtendedBytes b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  b[8] = static_cast<uint8_t>(signAndExponent);
  b[9] = static_cast<uint8_t>(signAndExponent >> 8);
  return b;
}

// The format stores its leading 1 explicitly, so a power of two has just this bit set in the
// mantissa.
constexpr uint64_t Top = uint64_t{1} << 63;

}  // namespace

// The exponent is biased by 16383, so 1.0 has 0x3FFF and -2.0 has 0x4000 plus the sign bit,
// 0xC000. The smallest double, 2^-1074, is a denormal, but fits the wider exponent range and
// becomes a normal number. The largest double has 53 set bits, which leaves the low 11 of 64
// clear: 0x...F800.
TEST(Extended, EncodesExactBytes) {
  const struct {
    double value;
    TExtendedBytes bytes;
  } cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0, Extended(Top, 0xC000)},
      {0.5, Extended(Top, 0x3FFE)},
      {0.0, Extended(0, 0)},
      {-0.0, Extended(0, 0x8000)},
      {HUGE_VAL, Extended(Top, 0x7FFF)},
      {-HUGE_VAL, Extended(Top, 0xFFFF)},
      {std::numeric_limits<double>::denorm_min(), Extended(Top, 16383 - 1074)},
      {std::numeric_limits<double>::max(), Extended(0xFFFFFFFFFFFFF800, 16383 + 1023)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeExtended(c.value), c.bytes);
    EXPECT_EQ(std::bit_cast<uint64_t>(DecodeExtended(c.bytes)), std::bit_cast<uint64_t>(c.value));
  }
}

TEST(Extended, EveryDoubleSurvivesARoundTrip) {
  // Walk bit patterns across all exponents, including denormals and NaN payloads.
  uint64_t bits = 0x0123456789ABCDEF;
  for (int i = 0; i < 20000; ++i) {
    // A fixed start and unsigned arithmetic, which wraps by definition, give the same sequence on
    // each run, so a failure can be repeated.
    bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    const double value = std::bit_cast<double>(bits);
    // Bits are compared because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(DecodeExtended(EncodeExtended(value))), bits)
        << std::hex << bits;
  }
}

TEST(Extended, DecodingRoundsToTheNearestDouble) {
  // A double keeps 53 of the 64 mantissa bits, so near 1.0 one unit in its last place is 0x800 and
  // half a unit is 0x400. Adding 0x400 to Top is a tie between 1.0 and oneUlp and goes to the even
  // 1.0; 0xC00 is one and a half units and goes up to the even twoUlp.
  const double oneUlp = std::nextafter(1.0, 2.0);
  const double twoUlp = std::nextafter(oneUlp, 2.0);
  const double minDenormal = std::numeric_limits<double>::denorm_min();
  const struct {
    TExtendedBytes bytes;
    double expected;
  } cases[] = {
      {Extended(Top | 1, 0x3FFF), 1.0},                      // below half an ulp
      {Extended(Top | 0x400, 0x3FFF), 1.0},                  // tie to even (down)
      {Extended(Top | 0xC00, 0x3FFF), twoUlp},               // tie to even (up)
      {Extended(Top | 0x401, 0x3FFF), oneUlp},               // above half an ulp
      {Extended(~uint64_t{0}, 0x3FFF), 2.0},                 // carry into the exponent
      {Extended(Top, 0x7FFE), HUGE_VAL},                     // beyond the double range
      {Extended(Top, 0x8001), -0.0},                         // far below the denormals
      {Extended(Top, 16383 - 1075), 0.0},                    // half the smallest denormal: even
      {Extended(Top | (Top >> 1), 16383 - 1075), minDenormal},  // 1.5 halves: up
      {Extended(Top >> 1, 0), 0.0},                          // extended denormal
  };
  for (const auto& c : cases) {
    const double decoded = DecodeExtended(c.bytes);
    EXPECT_EQ(std::bit_cast<uint64_t>(decoded), std::bit_cast<uint64_t>(c.expected)) << decoded;
  }
  // The payload lies in the 11 bits a double has no room for. Dropping them would leave the
  // pattern of infinity, so the decoder must still produce a NaN.
  EXPECT_TRUE(std::isnan(DecodeExtended(Extended(Top | 1, 0x7FFF))));  // payload in low bits
  EXPECT_TRUE(std::signbit(DecodeExtended(Extended(Top | (Top >> 1), 0xFFFF))));
}

// 10 * 3 / 4 is 7.5 and becomes 8, with the mirrored result for negatives. The product of three
// equal maxima passes through about 62 bits before the division brings it back. A zero divisor or
// a quotient that does not fit gives -1, which callers cannot tell from a genuine -1.
TEST(MulDiv, ScalesThroughSixtyFourBitsAndRoundsHalfAway) {
  const int max = std::numeric_limits<int>::max();
  const struct {
    int a, b, c, expected;
  } cases[] = {
      {10, 3, 4, 8},    {-10, 3, 4, -8},  {10, -3, 4, -8},          {10, 3, -4, -8},
      {-10, -3, -4, -8}, {7, 1, 3, 2},     {5, 1, 2, 3},             {-5, 1, 2, -3},
      {100000, 100000, 100000, 100000},   {max, max, max, max},     {1, 1, 0, -1},
      {max, 2, 1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

// Halves go to the even neighbour in Round and away from zero in RoundHalfAway. The last row is
// 2^52 + 1, where doubles have no fractional bits left: adding 0.5 would itself round to the next
// even number.
TEST(Rounding, BankersAndHalfAwayDifferOnlyOnHalves) {
  const struct {
    double value;
    int64_t bankers, halfAway;
  } cases[] = {
      {0.5, 0, 1},        {1.5, 2, 2},    {2.5, 2, 3},      {-0.5, 0, -1},   {-1.5, -2, -2},
      {-2.5, -2, -3},     {2.4999, 2, 2}, {2.5000001, 3, 3}, {-2.6, -3, -3}, {0.0, 0, 0},
      {0.49999999999999994, 0, 0},  // adding 0.5 first would round this up
      {4503599627370497.0, 4503599627370497, 4503599627370497},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.value), c.bankers) << c.value;
    EXPECT_EQ(RoundHalfAway(c.value), c.halfAway) << c.value;
  }
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  // NaN, infinity and values beyond about 9.22e18 have no 64-bit integer, so all three functions
  // must raise.
  for (double bad : {std::nan(""), HUGE_VAL, 1e19, -1e19}) {
    EXPECT_THROW(Round(bad), EInvalidOp);
    EXPECT_THROW(RoundHalfAway(bad), EInvalidOp);
    EXPECT_THROW(Trunc(bad), EInvalidOp);
  }
}

// The same seed must bring back the same 100 draws. Needing more than five distinct values rules
// out a generator that sticks to a few.
TEST(Random, ASeedReplaysTheSameSequenceWithinRange) {
  SetRandSeed(12345);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random(10));
  SetRandSeed(12345);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(10), first[i]);
  EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 5u);
  for (int v : first) EXPECT_TRUE(v >= 0 && v < 10);
  for (int i = 0; i < 100; ++i) {
    const double r = Random();
    EXPECT_TRUE(r >= 0 && r < 1);
  }
  // An upper bound of zero leaves no number below it; the agreed answer is 0, not an error or a
  // division by zero.
  EXPECT_EQ(Random(0), 0);
}
