/*
 * Checks how a TColor packs its channels, resolves to a plain RGB value and converts to and from
 * text. A system colour is an index with the top bit set, which ColorToRGB looks up in a palette.
 * Known colours are written by name, others as a dollar sign and eight hex digits.
 */
#include "platform/core/Colors.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"

using namespace qel;

TEST(Colors, ChannelsAreRedGreenBlueFromTheLowByte) {
  // Red is the low byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
  EXPECT_EQ(GetRValue(0x563412), 0x12);
  EXPECT_EQ(GetGValue(0x563412), 0x34);
  EXPECT_EQ(GetBValue(0x563412), 0x56);
}

TEST(Colors, SystemColoursResolveThroughTheFixedPalette) {
  struct Case {
    TColor color;
    TColor rgb;
  };
  const Case cases[] = {
      {clBtnFace, RGB(192, 192, 192)},   {clBtnShadow, RGB(128, 128, 128)},
      {clBtnHighlight, RGB(255, 255, 255)}, {clWindow, RGB(255, 255, 255)},
      {clWindowText, RGB(0, 0, 0)},      {clHighlight, RGB(0, 0, 128)},
      {clHighlightText, RGB(255, 255, 255)}, {clInfoBk, RGB(255, 255, 225)},
      {clGrayText, RGB(128, 128, 128)},  {clAppWorkSpace, RGB(128, 128, 128)},
      {clMenuBar, RGB(192, 192, 192)},   {SystemColor(99), 0},  // no such system colour
      {clRed, clRed},                    {clNone, clNone},  // not system colours: unchanged
      {clDefault, clDefault},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
  // The top bit plus index 15.
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0x8000000Fu);
}

TEST(Colors, NamesAndNumbers) {
  struct Case {
    TColor color;
    const char* text;
  };
  const Case cases[] = {
      {clRed, "clRed"},         {clBtnFace, "clBtnFace"}, {clSilver, "clSilver"},
      {clNone, "clNone"},       {clMoneyGreen, "clMoneyGreen"}, {0x00123456, "$00123456"},
      {0x00ABCDEF, "$00ABCDEF"}, {SystemColor(99), "$80000063"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToString(c.color), c.text);
    EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
  }
  EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
  // An alias is accepted when read, but the same colour is written as clSilver.
  EXPECT_EQ(StringToColor("clLtGray"), clSilver);
  // Decimal 255 is 0xFF, the low byte alone, hence red.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(StringToColor("0xFF0000"), clBlue);
  // Preset to show that an unknown name leaves the output as it was.
  TColor untouched = clAqua;
  EXPECT_FALSE(IdentToColor("Red", untouched));
  EXPECT_EQ(untouched, clAqua);
  try {
    StringToColor("Red");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'Red' is not a valid integer value");
  }
}
