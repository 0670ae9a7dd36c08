// Formulas through table changes and documents: an insert undone by its delete, and a save
// after a load, give the document they started from.
#include <gtest/gtest.h>

#include "FormulaFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

QByteArray Saved(TCustomQelGrid& Grid) {
  TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

// The document of Grid, loaded into another grid and saved again.
QByteArray SavedAfterLoad(TCustomQelGrid& Grid) {
  const QByteArray bytes = Saved(Grid);
  FormulaFixture other;
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  other.grid->LoadFromStream(&stream);
  return Saved(*other.grid);
}

TEST(FormulaRoundTrip, RefusedCircularFormulaFollowsAnInsertedRow) {
  FormulaFixture f;
  EXPECT_THROW(f.Set("B2", QStringLiteral("=B2")), EQelError);
  f.grid->InsertRow(0, 1, false);
  EXPECT_EQ(f.Text("B3"), QStringLiteral("=B3"));
  const QByteArray saved = Saved(*f.grid);
  EXPECT_EQ(SavedAfterLoad(*f.grid), saved);
}

// A formula refused as circular counts 0, and what reads it is recalculated before the error
// is reported: nothing keeps a value of the text it replaced. What reads it cannot be computed
// either, and counts 0 too, as it does once the document is loaded again.
TEST(FormulaRoundTrip, RefusedFormulaStillRecalculatesWhatReadsIt) {
  FormulaFixture f;
  f.Set({{"A1", u"5"}, {"B1", u"=A1*2"}, {"C1", u"=B1+1"}, {"D1", u"=A1+1"}});
  EXPECT_THROW(f.Set("B1", QStringLiteral("=B1+A1")), EQelError);
  EXPECT_EQ(f.Value("C1"), QStringLiteral("0"));
  EXPECT_THROW(f.Set("A1", QStringLiteral("6")), EQelError);
  EXPECT_EQ(f.Value("C1"), QStringLiteral("0"));
  EXPECT_EQ(f.Value("D1"), QStringLiteral("7"));
  const QByteArray saved = Saved(*f.grid);
  EXPECT_EQ(SavedAfterLoad(*f.grid), saved);
}

// A formula two steps from one that fails (C4 reads it, D1 reads C4's row) shows what a full
// recalculation, and so a loaded document, shows.
TEST(FormulaRoundTrip, WhatReadsAFailingFormulaIndirectlyFailsAsAfterALoad) {
  FormulaFixture f;
  f.Set({{"A4", u"100"}, {"C4", u"=Sum(A:A)"}, {"D1", u"=Sum(4:4)"}});
  EXPECT_EQ(f.Value("D1"), QStringLiteral("200"));
  EXPECT_THROW(f.Set("A1", QStringLiteral("= 1 3")), EQelError);
  EXPECT_EQ(f.Value("C4"), QStringLiteral("0"));
  EXPECT_EQ(f.Value("D1"), QStringLiteral("0"));
  const QByteArray saved = Saved(*f.grid);
  EXPECT_EQ(SavedAfterLoad(*f.grid), saved);
}

// Deleting a row (column) changes what a whole column (row) holds, though the reference's text
// stays: the formula is computed again.
TEST(FormulaRoundTrip, DeletedLinesReachWholeColumnsAndRows) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"A3", u"5"}, {"C1", u"=Sum(A:A)"}, {"B2", u"7"}, {"D1", u"=Sum(2:2)"}});
  EXPECT_EQ(f.Value("D1"), QStringLiteral("7"));
  f.grid->DeleteRow(2);
  EXPECT_EQ(f.Value("C1"), QStringLiteral("1"));
  f.grid->DeleteCol(1);
  EXPECT_EQ(f.Value("C1"), QStringLiteral("0"));
  const QByteArray saved = Saved(*f.grid);
  EXPECT_EQ(SavedAfterLoad(*f.grid), saved);
}

// A new column takes the formats of the formula column before it; the cells it pushes on keep
// their own (no attribute record appears on them).
TEST(FormulaRoundTrip, ColumnInsertedAndDeletedLeavesTheDocument) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"B1", u"3"}, {"C1", u"=A1*B1"}, {"C2", u"=Sum(A1:B1)+D1"}, {"D1", u"1"}});
  const QByteArray before = Saved(*f.grid);
  for (int col : {2, 0, 3}) {
    f.grid->InsertCol(col, 1);
    f.grid->DeleteCol(col);
    EXPECT_EQ(Saved(*f.grid), before) << col;
  }
  f.grid->InsertRow(0, 1, false);
  f.grid->DeleteRow(0);
  EXPECT_EQ(Saved(*f.grid), before);
}

TEST(FormulaRoundTrip, ReferenceMovedOffTheTableIsInvalid) {
  FormulaFixture f;
  f.Set({{"A1", u"=A134217727+1"}, {"B1", u"=A134217728+A0+1"}});
  EXPECT_EQ(f.Value("B1"), QStringLiteral("#REF!"));  // past the table and row 0 name no cell
  f.grid->InsertRow(0, 1, false);
  EXPECT_EQ(f.Text("A2"), QStringLiteral("=#REF!+1"));
  EXPECT_EQ(f.Value("A2"), QStringLiteral("#REF!"));
  EXPECT_EQ(f.Text("B2"), QStringLiteral("=A134217728+A0+1"));
  EXPECT_EQ(f.Value("B2"), QStringLiteral("#REF!"));
}

}  // namespace
}  // namespace qel::testing
