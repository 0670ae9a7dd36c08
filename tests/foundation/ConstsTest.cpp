/*
 * Checks the message table behind LoadResString: sample identifiers give their texts, some texts
 * serve as Format patterns, semicolon lists or numbers, and a sweep over the whole identifier
 * range expects no empty entry.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QStringList>

#include "foundation/QelConsts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

namespace qel {
namespace {

TEST(MessageTable, LooksUpTextsByIdentifier) {
  const struct { TQelStringId id; const char16_t* text; } cases[] = {
      {SErrorCaption, u"提示"},
      {SOK, u"确定"},
      {SDuplicateCellName, u"名为 %s 的单元格已经存在"},
      {SFileAlreadyExist, u"文件 “%s”已经存在，是否要覆盖它？"},
      {SInspectorFormFontName, u"Tahoma"},
      {SInspectorFormFontSize, u"8"},
      {SCellType_Botton, u"按钮"},
      {SWidthLabel, u"宽度: "},
      {SGrpOptions, u" 选项 "},
      {SPrintingReport, u"正在打印报表："},
      {SInsertObjectMenuCaption, u"插入对象(&O)..."},
      {SEmptyContainer, u"不能在空的OLE对象上执行该操作"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadResString(c.id), QString::fromUtf16(c.text)) << c.id;
  // The exact count is pinned, so adding or removing an identifier has to be matched here.
  EXPECT_EQ(QelStringCount, 306);
}

TEST(MessageTable, FormatsListsAndShapesOfTexts) {
  EXPECT_EQ(Format(LoadResString(SPageNo), {3, 12}), QStringLiteral("页 3/12 "));
  EXPECT_EQ(Format(LoadResString(SDuplicateColumnName), {QStringLiteral("Total")}),
            QStringLiteral("名为 Total 的列已经存在"));
  EXPECT_EQ(LoadResString(SSingleLine), LoadResString(SMultipleLines));
  // QString::split keeps empty parts, so twelve parts mean exactly eleven semicolons, a trailing
  // one included.
  EXPECT_EQ(LoadResString(SCustomFilterCondition).split(u';').size(), 12);
  EXPECT_EQ(LoadResString(STop10FilterRanges).split(u';'), QStringList({"最大", "最小"}));
  bool ok = false;
  EXPECT_EQ(LoadResString(SDesignFormFontSize).toInt(&ok), 9);
  EXPECT_TRUE(ok);
}

TEST(MessageTable, EveryEntryHasAText) {
  // Identifiers run without gaps from 0 to QelStringCount - 1; the count itself is the first value
  // refused, with EQelError.
  for (int id = 0; id < QelStringCount; ++id)
    EXPECT_FALSE(LoadResString(static_cast<TQelStringId>(id)).isEmpty()) << id;
  EXPECT_THROW(LoadResString(static_cast<TQelStringId>(QelStringCount)), EQelError);
}

}  // namespace
}  // namespace qel
