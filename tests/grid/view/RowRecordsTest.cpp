// The row records of a table: rows not held read like held ones, whatever was done to the
// table, checked against a plain array of records that every step changes the same way.
#include <gtest/gtest.h>

#include <vector>

#include "grid/view/RowRecords.h"

namespace qel::testing {
namespace {

// Each height equals its saved twin, which Show relies on to restore a row. Height 18 gives
// 0.1875.
TRowRecord Record(int Height) {
  TRowRecord record;
  record.Height = record.BaseHeight = Height;
  record.PhyHeight = record.SavedPhyHeight = Height / 96.0;
  return record;
}

// The records and the plain array they must match.
struct Rows {
  TRowRecords records;
  std::vector<TRowRecord> plain;

  void Assign(int Count, const TRowRecord& Record) {
    records.Assign(Count, Record);
    plain.assign(static_cast<size_t>(Count), Record);
  }
  // Changes the height alone: even at 0 the row keeps Visible and BaseHeight, unlike one changed
  // by Hide.
  void SetHeight(int Row, int Height) {
    records.Hold(Row).Height = Height;
    plain[static_cast<size_t>(Row)].Height = Height;
  }
  // The new rows go in before Row; Row equal to the count appends them.
  void Insert(int Row, int Count, const TRowRecord& Record) {
    records.Insert(Row, Count, Record);
    plain.insert(plain.begin() + Row, static_cast<size_t>(Count), Record);
  }
  void Erase(int Row) {
    records.Erase(Row);
    plain.erase(plain.begin() + Row);
  }
  // Change runs twice, once on each side, so it must depend on nothing but the record it is given.
  template <typename TChange>
  void Update(int Row, TChange Change) {
    records.Update(Row, Change);
    Change(plain[static_cast<size_t>(Row)]);
  }
  // Both sum their bottom edges; then every row must read alike.
  void Expect(const char* Step) {
    records.SumBottoms(0);
    int bottom = 0;
    // A running total: three rows of 18 end at 18, 36 and 54.
    for (TRowRecord& record : plain) record.Bottom = bottom += record.Height;
    // Guards the indexing below. A failure leaves this function alone; the calling test goes on to
    // its next step.
    ASSERT_EQ(records.Count(), static_cast<int>(plain.size())) << Step;
    for (int r = 0; r < records.Count(); ++r) {
      // The same row is read through Get, Height, Bottom and Peek, which must agree whether or not
      // the row is held.
      const TRowRecord got = records.Get(r), want = plain[static_cast<size_t>(r)];
      EXPECT_EQ(got.Height, want.Height) << Step << " row " << r;
      EXPECT_EQ(records.Height(r), want.Height) << Step << " row " << r;
      EXPECT_EQ(got.Bottom, want.Bottom) << Step << " row " << r;
      EXPECT_EQ(records.Bottom(r), want.Bottom) << Step << " row " << r;
      EXPECT_EQ(got.BaseHeight, want.BaseHeight) << Step << " row " << r;
      EXPECT_EQ(got.RecNo, want.RecNo) << Step << " row " << r;
      EXPECT_EQ(got.Visible, want.Visible) << Step << " row " << r;
      EXPECT_EQ(got.PhyHeight, want.PhyHeight) << Step << " row " << r;
      EXPECT_EQ(records.Peek(r).Visible, want.Visible) << Step << " row " << r;
    }
  }
};

TEST(RowRecords, RowsNotHeldReadLikeHeldOnesThroughEveryChange) {
  Rows rows;
  rows.Assign(50, Record(18));
  rows.Expect("assigned");
  rows.SetHeight(10, 40);
  rows.Expect("row 10 higher");
  rows.SetHeight(30, 0);
  rows.Expect("row 30 hidden");
  rows.Insert(20, 3, Record(25));
  rows.Expect("three other rows inside the held ones");
  rows.Insert(45, 2, Record(18));
  rows.Expect("two common rows after the held ones");
  rows.Insert(40, 2, Record(30));
  rows.Expect("two other rows after the held ones");
  rows.Insert(rows.records.Count(), 4, Record(18));
  rows.Expect("four common rows appended");
  rows.Erase(5);
  // The count is read after the first erase, which has already moved the last row up by one.
  rows.Erase(rows.records.Count() - 1);
  rows.Expect("a held and a last row erased");
  // This write goes straight into the held array, past the helpers, so the plain one needs the
  // same change by hand.
  rows.records.HoldAll()[0].RecNo = 7;
  rows.plain[0].RecNo = 7;
  rows.Expect("every row held");
  rows.Assign(0, Record(18));
  rows.Expect("emptied");
}

TEST(RowRecords, AChangeToEveryRowReachesTheRowsNotHeld) {
  Rows rows;
  rows.Assign(1000000, Record(18));
  rows.SetHeight(2, 30);
  const auto doubled = [](TRowRecord& R) { R.Height *= 2; };
  rows.records.ForEach(doubled);
  for (TRowRecord& record : rows.plain) doubled(record);
  // Bottoms are summed again after the heights change. The last one is 2 * (999999 * 18 + 30) =
  // 36000024, which still fits an int.
  rows.records.SumBottoms(0);
  EXPECT_EQ(rows.records.Bottom(999999), 2 * (999999 * 18 + 30));
  EXPECT_EQ(rows.records.Get(500000).Height, 36);
  EXPECT_EQ(rows.records.Get(2).Height, 60);
}

// BaseHeight and SavedPhyHeight stay as they were; Show takes the heights back from them.
void Hide(TRowRecord& R) {
  R.Height = 0;
  R.PhyHeight = 0;
  R.Visible = false;
}

void Show(TRowRecord& R) {
  R.Height = R.BaseHeight;
  R.PhyHeight = R.SavedPhyHeight;
  R.Visible = true;
}

// Rows hidden and shown one at a time, as a filter does, stay unheld while they look like the
// common record or like the other hidden rows, and read as held ones would through every
// change of the table.
TEST(RowRecords, RowsHiddenOneByOneStayUnheldAndReadLikeHeldOnes) {
  Rows rows;
  rows.Assign(300, Record(18));
  // The three loops overlap: row 12 is hidden twice, and row 30 is hidden and then shown. Doing
  // either again must change nothing more.
  for (int r = 0; r < 300; r += 3) rows.Update(r, Hide);
  for (int r = 7; r < 300; r += 5) rows.Update(r, Hide);
  for (int r = 30; r < 300; r += 9) rows.Update(r, Show);
  EXPECT_EQ(rows.records.Held(), 0);
  // Row 297 is the last hidden one, a multiple of 3 that the third loop passes by; 298 and 299
  // still look like the common record.
  EXPECT_EQ(rows.records.CommonFrom(), 298);
  rows.Expect("hidden and shown");
  rows.Update(100, [](TRowRecord& R) { R.RecNo = 4; });
  // Holding a row holds every row before it too: 0 to 100 make 101.
  EXPECT_EQ(rows.records.Held(), 101);
  rows.Expect("row 100 unlike both");
  rows.Insert(150, 70, Record(18));
  rows.Insert(120, 2, Record(30));
  rows.Expect("rows inserted among the hidden ones");
  // Each erase moves the next row up to 200, so forty different rows go.
  for (int r = 0; r < 40; ++r) rows.Erase(200);
  rows.Erase(20);
  rows.Expect("rows erased");
  // Holding the last row holds the whole table, which leaves no common rows at its end.
  rows.SetHeight(rows.records.Count() - 1, 0);
  rows.Expect("the last row held");
  EXPECT_EQ(rows.records.CommonFrom(), rows.records.Count());
  rows.Assign(64 * 5 + 3, Record(18));
  for (int r = 1; r < rows.records.Count(); r += 2) rows.Update(r, Hide);
  // An even row among the hidden odd ones, so rows 191 to 193 are hidden without a gap.
  rows.Update(64 * 3, Hide);
  // Only rows of height 0 get the new BaseHeight. Those shown again below come back 40 high, no
  // longer like the common 18.
  const auto tallerHidden = [](TRowRecord& R) { R.BaseHeight = R.Height == 0 ? 40 : R.BaseHeight; };
  rows.records.ForEach(tallerHidden);
  for (TRowRecord& record : rows.plain) tallerHidden(record);
  rows.Expect("hidden rows made taller");
  for (int r = 1; r < rows.records.Count(); r += 4) rows.Update(r, Show);
  rows.Expect("some of them shown");
  rows.records.HoldAll();
  rows.Expect("every row held");
  EXPECT_EQ(rows.records.CommonFrom(), rows.records.Count());
}

}  // namespace
}  // namespace qel::testing
