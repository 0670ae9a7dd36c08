/*
 * An EReadError caught as its base EQelError yields the same mixed Chinese and English text
 * through both accessors.
 */
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace qel;

TEST(Exceptions, CarryTheirMessageInUtf16AndUtf8) {
  try {
    throw EReadError(QStringLiteral("读取错误 Stream read error"));
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("读取错误 Stream read error"));
    EXPECT_STREQ(e.what(), "读取错误 Stream read error");
  }
}
