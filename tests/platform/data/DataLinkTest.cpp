// Data links: the notifications a data set's changes send, the record window over the cursor
// and reading other records of the window by switching ActiveRecord.
#include <QStringList>

#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

// Records every notification as a word; UpdateData writes Pending into the "name" field.
class RecordingLink : public TDataLink {
 public:
  QStringList Log;
  QString Pending;

 protected:
  void ActiveChanged() override { Log << (Active() ? u"active"_qs : u"inactive"_qs); }
  void DataSetChanged() override { Log << u"changed"_qs; }
  void DataSetScrolled(int Distance) override { Log << QStringLiteral("scrolled %1").arg(Distance); }
  void EditingChanged() override { Log << (Editing() ? u"editing"_qs : u"browsing"_qs); }
  void LayoutChanged() override { Log << u"layout"_qs; }
  void RecordChanged(TField* Field) override { Log << u"record "_qs + (Field ? Field->FieldName() : u"-"_qs); }
  void UpdateData() override {
    Log << u"update"_qs;
    if (!Pending.isEmpty()) DataSet()->FieldByName(u"name"_qs)->SetAsString(Pending);
    Pending.clear();
  }
};

class DataLinkTest : public DataSetFixture {
 protected:
  DataLinkTest() {
    Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)",
          "INSERT INTO items VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e'), (6, 'f')"});
    items = OpenDataSet(u"items"_qs);
    source.SetDataSet(items);
    link.SetDataSource(&source);
  }
  QStringList TakeLog() { return std::exchange(link.Log, {}); }
  QString NameAt(int ActiveRecord) {
    const int saved = link.ActiveRecord();
    link.SetActiveRecord(ActiveRecord);
    const QString name = items->FieldByName(u"name"_qs)->AsString();
    link.SetActiveRecord(saved);
    return name;
  }

  TSqlDataSet* items = nullptr;
  TDataSource source{nullptr};
  RecordingLink link;
};

TEST_F(DataLinkTest, TheDataSetsChangesReachTheLinkAsItsNotifications) {
  EXPECT_EQ(TakeLog(), QStringList{u"active"_qs});
  struct Step {
    std::function<void()> Do;
    QStringList Heard;
  } steps[] = {
      {[&] { items->Next(); }, {u"scrolled 1"_qs}},
      {[&] { items->Last(); }, {u"changed"_qs}},
      {[&] { items->Edit(); }, {u"editing"_qs, u"record -"_qs}},
      {[&] { items->FieldByName(u"name"_qs)->SetAsString(u"x"_qs); }, {u"record name"_qs}},
      {[&] {
         link.Pending = u"typed"_qs;
         items->Post();
       },
       {u"update"_qs, u"browsing"_qs, u"changed"_qs}},
      {[&] { items->FieldByName(u"name"_qs)->SetDisplayLabel(u"Name"_qs); }, {u"layout"_qs}},
      {[&] {
         items->DisableControls();
         items->First();
         items->Next();
         items->EnableControls();
       },
       {u"changed"_qs}},
      {[&] { items->Close(); }, {u"inactive"_qs}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].Do();
    EXPECT_EQ(TakeLog(), steps[i].Heard);
  }
  EXPECT_EQ(Column(u"SELECT name FROM items WHERE id = 6"_qs), std::vector<QString>{u"typed"_qs});
}

TEST_F(DataLinkTest, TheWindowFollowsTheCursorAndReportsHowFarItMoved) {
  link.SetBufferCount(3);
  TakeLog();
  EXPECT_EQ(link.RecordCount(), 3);
  items->MoveBy(2);  // still in the window 0..2
  EXPECT_EQ(link.ActiveRecord(), 2);
  items->MoveBy(2);  // record 4: the window moves by 2 to 2..4
  EXPECT_EQ(link.ActiveRecord(), 2);
  items->MoveBy(-3);  // record 1: the window moves back by 1 to 1..3
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(TakeLog(), (QStringList{u"scrolled 0"_qs, u"scrolled 2"_qs, u"scrolled -1"_qs}));
  EXPECT_EQ(NameAt(2), u"d"_qs);
  items->Last();
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(NameAt(0), u"d"_qs);
}

// A link whose window holds every record reads any record by switching ActiveRecord: the
// cursor stays and nothing is notified.
TEST_F(DataLinkTest, AWindowOverEveryRecordReadsAnyRecordWithoutMovingTheDataSet) {
  link.SetBufferCount(items->RecordCount());
  items->SetRecNo(3);
  TakeLog();
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.RecordCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NameAt(i), QString(QChar(u'a' + i)));
  EXPECT_EQ(items->RecNo(), 3);
  EXPECT_TRUE(TakeLog().isEmpty());
  EXPECT_THROW(link.SetActiveRecord(6), EDatabaseError);

  // An insert takes a place of its own in the window, and Edit on a switched record edits that
  // one: posting it leaves the current record where it was.
  items->Insert();
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.RecordCount(), 6);  // the window's size; the data set now has 7 places
  EXPECT_EQ(items->PositionCount(), 7);
  EXPECT_EQ(NameAt(3), u"c"_qs);
  items->Cancel();
  link.SetActiveRecord(4);
  items->Edit();
  items->FieldByName(u"name"_qs)->SetAsString(u"E"_qs);
  items->Post();
  link.SetActiveRecord(2);
  EXPECT_EQ(items->RecNo(), 3);
  EXPECT_EQ(Column(u"SELECT name FROM items ORDER BY id"_qs),
            (std::vector<QString>{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"E"_qs, u"f"_qs}));
}

TEST_F(DataLinkTest, ALinkLeavesItsSourceAndASourceItsDataSetWhenEitherIsFreed) {
  {
    RecordingLink second;
    second.SetDataSource(&source);
    EXPECT_TRUE(second.Active());
  }
  auto* other = new TSqlDataSet(nullptr);
  other->SetSQLConnection(connection.get());
  other->SetCommandText(u"items"_qs);
  other->Open();
  source.SetDataSet(other);
  TakeLog();
  delete other;
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(TakeLog(), QStringList{u"inactive"_qs});
}

}  // namespace
}  // namespace qel::testing
