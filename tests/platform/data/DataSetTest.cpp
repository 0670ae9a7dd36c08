// Data sets over SQLite tables and queries: moving, states, posting and its failures, bookmarks
// and the lazy fetching of values.
#include <QSqlDatabase>
#include <functional>
#include <string>
#include <QStringList>

#include "platform/core/Lists.h"
#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

// Gives each test five records whose id and qty are 1 to 5 and whose names are a to e, so a
// record's expected values follow from its number.
class DataSetTest : public DataSetFixture {
 protected:
  DataSetTest() {
    // The constraints are there to be broken by the failed posts below. A text such as 'x1' in
    // code stays text and fails the typeof check, while '11' is turned into an integer by the
    // column's numeric affinity and passes.
    Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, qty INTEGER CHECK (qty >= 0), "
          "code NUMBER CHECK (typeof(code) IN ('integer', 'null')))",
          "INSERT INTO items (id, name, qty) VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3), (4, 'd', 4), (5, 'e', 5)"});
  }
  TField* Name(TDataSet* d) { return d->FieldByName(u"name"_qs); }
};

TEST_F(DataSetTest, MovingKeepsRecNoEofAndBofAsTheCursorGoes) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  EXPECT_EQ(items->State(), dsBrowse);
  EXPECT_EQ(items->RecordCount(), 5);
  EXPECT_TRUE(items->Bof());
  EXPECT_EQ(items->RecNo(), 1);
  // What one move must leave behind. The moves run on the same data set, so each starts where the
  // one before it ended and their order matters. From record 5, MoveBy(-3) goes the whole way to
  // 2; from there MoveBy(-9) can go only one record and returns -1 with Bof set. Bof and Eof tell
  // that a move reached or ran into an end.
  struct Move {
    std::function<void()> Step;
    int RecNo;
    bool Bof, Eof;
    QString Name;
  } moves[] = {
      {[&] { items->Next(); }, 2, false, false, u"b"_qs},
      {[&] { items->Last(); }, 5, false, true, u"e"_qs},
      {[&] { items->Next(); }, 5, false, true, u"e"_qs},
      {[&] { EXPECT_EQ(items->MoveBy(-3), -3); }, 2, false, false, u"b"_qs},
      {[&] { EXPECT_EQ(items->MoveBy(-9), -1); }, 1, true, false, u"a"_qs},
      {[&] { items->SetRecNo(4); }, 4, false, false, u"d"_qs},
      {[&] { items->First(); }, 1, true, false, u"a"_qs},
  };
  for (size_t i = 0; i < std::size(moves); ++i) {
    SCOPED_TRACE(i);
    moves[i].Step();
    EXPECT_EQ(items->RecNo(), moves[i].RecNo);
    EXPECT_EQ(items->Bof(), moves[i].Bof);
    EXPECT_EQ(items->Eof(), moves[i].Eof);
    EXPECT_EQ(Name(items)->AsString(), moves[i].Name);
  }
}

TEST_F(DataSetTest, EditInsertAppendDeleteAndCancelChangeStateAndRecords) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  items->SetRecNo(2);
  items->Edit();
  EXPECT_EQ(items->State(), dsEdit);
  EXPECT_FALSE(items->Modified());
  Name(items)->SetAsString(u"B"_qs);
  EXPECT_TRUE(items->Modified());
  // Cancel drops the typed "B" and the record shows its stored name again.
  items->Cancel();
  EXPECT_EQ(Name(items)->AsString(), u"b"_qs);

  items->Insert();  // before the current record
  EXPECT_EQ(items->State(), dsInsert);
  EXPECT_EQ(items->RecNo(), 2);
  // The record being inserted takes place 2 but is not counted until it is posted: 5 records, 6
  // places.
  EXPECT_EQ(items->RecordCount(), 5);
  EXPECT_EQ(items->PositionCount(), 6);
  Name(items)->SetAsString(u"new"_qs);
  items->Post();
  EXPECT_EQ(items->RecordCount(), 6);
  // The posted record stays at place 2, where it was inserted, although its key puts it last in
  // the table. Next therefore goes to "b", now record 3.
  EXPECT_EQ(items->RecNo(), 2);
  EXPECT_EQ(Name(items)->AsString(), u"new"_qs);
  items->Next();
  EXPECT_EQ(Name(items)->AsString(), u"b"_qs);

  items->Append();
  // With 6 records the appended one stands at place 7. Cancel gives up that place and returns to
  // record 3, where Append was called.
  EXPECT_EQ(items->RecNo(), 7);
  items->Cancel();
  EXPECT_EQ(items->State(), dsBrowse);
  EXPECT_EQ(items->RecNo(), 3);
  EXPECT_EQ(items->RecordCount(), 6);

  // Deletes "b" at place 3, and "c" moves up to become the current record.
  items->Delete();
  EXPECT_EQ(items->RecordCount(), 5);
  EXPECT_EQ(Name(items)->AsString(), u"c"_qs);
  // Ordered by id, "new" comes last: SQLite gave it 6, one more than the largest id in use.
  EXPECT_EQ(Column(u"SELECT name FROM items ORDER BY id"_qs), (std::vector<QString>{u"a"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"new"_qs}));
}

TEST_F(DataSetTest, DeletingEveryRecordLeavesAnEmptyDataSetWhereEditInserts) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  // Deleting starts at the last record, so the cursor has to fall back to the one before it each
  // time, until none is left.
  items->Last();
  while (!items->IsEmpty()) items->Delete();
  EXPECT_TRUE(items->Eof());
  EXPECT_TRUE(items->Bof());
  // With no record there is no number to give, so RecNo is 0, both Bof and Eof hold and the fields
  // read as null.
  EXPECT_EQ(items->RecNo(), 0);
  EXPECT_TRUE(Name(items)->IsNull());
  EXPECT_THROW(items->Delete(), EDatabaseError);
  // There is nothing to edit, so Edit starts an insert instead. Cancelling it brings back the
  // empty data set.
  items->Edit();
  EXPECT_EQ(items->State(), dsInsert);
  items->Cancel();
  EXPECT_TRUE(items->Eof());
}

TEST_F(DataSetTest, EventsComeInTheFrameworksOrder) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  QStringList log;
  // Pointers to the event members, each with the word it logs, so that one loop can hook them all.
  const std::pair<TDataSetNotifyEvent TDataSet::*, const char*> events[] = {
      {&TDataSet::BeforeEdit, "BeforeEdit"},     {&TDataSet::AfterEdit, "AfterEdit"},
      {&TDataSet::BeforePost, "BeforePost"},     {&TDataSet::AfterPost, "AfterPost"},
      {&TDataSet::BeforeInsert, "BeforeInsert"}, {&TDataSet::AfterInsert, "AfterInsert"},
      {&TDataSet::BeforeScroll, "BeforeScroll"}, {&TDataSet::AfterScroll, "AfterScroll"},
      {&TDataSet::BeforeCancel, "BeforeCancel"}, {&TDataSet::AfterCancel, "AfterCancel"},
      {&TDataSet::BeforeDelete, "BeforeDelete"}, {&TDataSet::AfterDelete, "AfterDelete"},
      {&TDataSet::AfterRefresh, "AfterRefresh"},
  };
  for (const auto& event : events) {
    const QString name = QString::fromLatin1(event.second);
    // The log is shared by reference, but the name is copied, because the loop's variable is gone
    // when the event fires.
    items->*event.first = [&log, name](TDataSet*) { log << name; };
  }
  items->Edit();
  Name(items)->SetAsString(u"x"_qs);
  items->Next();  // posts first
  items->Insert();
  items->Cancel();
  items->Delete();
  items->Refresh();
  // The Post pair comes from Next, which posts the pending edit before it scrolls. Insert and
  // Delete send their scroll events interleaved with their own, Before with Before and After with
  // After, whereas Cancel and Refresh send none here.
  EXPECT_EQ(log.join(u' '), u"BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll BeforeInsert BeforeScroll "
                            "AfterInsert AfterScroll BeforeCancel AfterCancel BeforeDelete BeforeScroll AfterDelete AfterScroll "
                            "AfterRefresh"_qs);
}

TEST_F(DataSetTest, AQueryIsReadOnlyAndATableWithoutKeyToo) {
  // WITHOUT ROWID leaves the table with no rowid, though it does have a primary key. Such a table
  // can be read but not modified.
  Exec({"CREATE TABLE plain (v TEXT PRIMARY KEY) WITHOUT ROWID", "INSERT INTO plain VALUES ('x')"});
  TSqlDataSet* query = OpenDataSet(u"SELECT name, qty * 2 AS twice FROM items WHERE qty > 2"_qs, true);
  EXPECT_EQ(query->RecordCount(), 3);
  // The first row with qty above 2 has qty 3, so twice is 6.
  EXPECT_EQ(query->FieldByName(u"twice"_qs)->AsInteger(), 6);
  EXPECT_FALSE(query->CanModify());
  EXPECT_FALSE(query->FieldByName(u"name"_qs)->CanModify());
  EXPECT_THROW(query->Edit(), EDatabaseError);
  EXPECT_THROW(query->Append(), EDatabaseError);
  // The refused Edit and Append must not leave the data set half way into another state.
  EXPECT_EQ(query->State(), dsBrowse);

  TSqlDataSet* plain = OpenDataSet(u"plain"_qs);
  EXPECT_FALSE(plain->CanModify());
  EXPECT_EQ(plain->Fields(0)->AsString(), u"x"_qs);
  EXPECT_TRUE(OpenDataSet(u"items"_qs)->CanModify());
}

// A view has no key that names its rows (SQLite answers a NULL rowid for each): a data set over
// it reads every row's own values, in the view's order, and is read-only, as a query is.
TEST_F(DataSetTest, AViewShowsEachRowsValuesAndIsReadOnly) {
  // Of qty 1 to 5 the condition leaves four rows, and the descending order makes the view begin
  // with "e" and 50, the reverse of the table's order.
  Exec({"CREATE VIEW items_view AS SELECT name, qty * 10 AS tens FROM items WHERE qty > 1 ORDER BY qty DESC"});
  TSqlDataSet* view = OpenDataSet(u"items_view"_qs);
  ASSERT_EQ(view->RecordCount(), 4);
  QStringList rows;
  for (view->First(); !view->Eof(); view->Next())
    rows << Name(view)->AsString() + u' ' + view->FieldByName(u"tens"_qs)->AsString();
  EXPECT_EQ(rows.join(u','), u"e 50,d 40,c 30,b 20"_qs);
  // After the full pass, a jump from the first row by two must land on the third, "c", and not on
  // a row counted in table order.
  view->First();
  view->MoveBy(2);
  EXPECT_EQ(Name(view)->AsString(), u"c"_qs);
  EXPECT_FALSE(view->CanModify());
  EXPECT_FALSE(Name(view)->CanModify());
  EXPECT_THROW(view->Edit(), EDatabaseError);
  EXPECT_THROW(view->Append(), EDatabaseError);
  EXPECT_EQ(view->State(), dsBrowse);
}

TEST_F(DataSetTest, AUniDirectionalDataSetMovesOnlyForward) {
  // Built by hand because OpenDataSet opens the data set before it returns, and here the direction
  // is set before Open. Adding it to owned frees it with the fixture.
  auto* items = new TSqlDataSet(nullptr);
  owned.emplace_back(items);
  items->SetSQLConnection(connection.get());
  items->SetCommandText(u"items"_qs);
  items->SetUniDirectional(true);
  items->Open();
  EXPECT_TRUE(items->IsUniDirectional());
  items->Next();
  EXPECT_EQ(items->RecNo(), 2);
  EXPECT_THROW(items->Prior(), EDatabaseError);
  EXPECT_THROW(items->Last(), EDatabaseError);
  // The two refused moves leave the cursor on record 2.
  EXPECT_EQ(items->RecNo(), 2);
}

TEST_F(DataSetTest, PostAndPostWithoutResyncDifferOnlyInTheDataSetChange) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  int changes = 0;
  TDataSource source(nullptr);
  source.SetDataSet(items);
  // A null field stands for a change of the data set as a whole; a change of one field passes that
  // field and is not counted.
  source.OnDataChange = [&changes](TObject*, TField* field) { changes += field == nullptr; };
  for (bool resync : {true, false}) {
    items->Edit();
    Name(items)->SetAsString(resync ? u"p1"_qs : u"p2"_qs);
    // Reset only now, since Edit and the typing before it may notify as well and only what the
    // post sends is to be counted.
    changes = 0;
    resync ? items->Post() : items->PostWithoutResync();
    EXPECT_EQ(changes, resync ? 1 : 0);
    EXPECT_EQ(items->State(), dsBrowse);
  }
  // The second round wrote "p2" with PostWithoutResync, so leaving out the notification does not
  // leave out the write.
  EXPECT_EQ(Column(u"SELECT name FROM items WHERE id = 1"_qs), std::vector<QString>{u"p2"_qs});
  EXPECT_THROW(items->Post(), EDatabaseError);  // not editing
}

// Each kind of bad data fails the post in the database; the handler's answer decides what
// follows. Failing or aborting keeps the record in its state with every typed value; retrying
// after the handler mended the data posts it.
TEST_F(DataSetTest, AFailedPostGoesThroughOnPostErrorAndLosesNothing) {
  // One way to make the database refuse a record. Type sets values that break one constraint of
  // the table, and Mend changes only the offending field, so a later successful post also shows
  // that the other typed values were kept. The case "check" mends qty to 0, the lowest value
  // allowed.
  struct BadData {
    const char* What;
    bool Insert;
    std::function<void(TDataSet*)> Type;   // the bad values
    std::function<void(TDataSet*)> Mend;   // what makes them good
  } cases[] = {
      {"not null", true, [](TDataSet* d) { d->FieldByName(u"qty"_qs)->SetAsInteger(7); },
       [](TDataSet* d) { d->FieldByName(u"name"_qs)->SetAsString(u"f"_qs); }},
      {"unique", false, [](TDataSet* d) { d->FieldByName(u"name"_qs)->SetAsString(u"b"_qs); },
       [](TDataSet* d) { d->FieldByName(u"name"_qs)->SetAsString(u"b2"_qs); }},
      {"check", true,
       [](TDataSet* d) {
         d->FieldByName(u"name"_qs)->SetAsString(u"g"_qs);
         d->FieldByName(u"qty"_qs)->SetAsInteger(-1);
       },
       [](TDataSet* d) { d->FieldByName(u"qty"_qs)->SetAsInteger(0); }},
      {"wrong type", false, [](TDataSet* d) { d->FieldByName(u"code"_qs)->SetAsString(u"x1"_qs); },
       [](TDataSet* d) { d->FieldByName(u"code"_qs)->SetAsString(u"11"_qs); }},
  };
  // Four kinds of bad data with three answers each make twelve rounds, each with a data set of its
  // own.
  for (const BadData& c : cases) {
    for (TDataAction action : {daFail, daAbort, daRetry}) {
      SCOPED_TRACE(QStringLiteral("%1, action %2").arg(QLatin1String(c.What)).arg(action).toStdString());
      TSqlDataSet* items = OpenDataSet(u"items"_qs);
      items->Last();
      // An edit works on the last record, "e"; renaming it to "b" collides with record 2.
      c.Insert ? items->Append() : items->Edit();
      const TDataSetState state = items->State();
      c.Type(items);
      QString message;
      // Captures by reference, which holds because the handler runs only during the posts of this
      // round. For daRetry it mends the record before it returns, as the post is then tried again
      // with the values now in the fields.
      items->OnPostError = [&](TDataSet* d, EDatabaseError& e, TDataAction& a) {
        message = e.Message();
        a = action;
        if (action == daRetry) c.Mend(d);
      };
      // Reads what is stored, not what is typed. Without ifnull a NULL code would make the whole
      // joined text NULL and hide the name and qty.
      const std::vector<QString> before = Column(u"SELECT name || qty || ifnull(code, '') FROM items ORDER BY id"_qs);
      if (action == daFail) {
        EXPECT_THROW(items->Post(), EDatabaseError);
      } else if (action == daAbort) {
        // An abort also leaves Post by an exception, but by EAbort and not EDatabaseError.
        EXPECT_THROW(items->Post(), EAbort);
      } else {
        items->Post();
      }
      EXPECT_FALSE(message.isEmpty());
      if (action == daRetry) {
        EXPECT_EQ(items->State(), dsBrowse);
        EXPECT_NE(Column(u"SELECT name || qty || ifnull(code, '') FROM items ORDER BY id"_qs), before);
      } else {
        // The state is the one from before the post, dsInsert or dsEdit, so the user can go on
        // typing.
        EXPECT_EQ(items->State(), state);
        EXPECT_TRUE(items->Modified());
        EXPECT_EQ(Column(u"SELECT name || qty || ifnull(code, '') FROM items ORDER BY id"_qs), before);
        // The typed values are all there: mending the bad one posts them.
        items->OnPostError = nullptr;
        c.Mend(items);
        items->Post();
      }
      items->Close();
      // Brings the table back for the next round: appended rows have ids above 5, and char(96 +
      // id) gives 'a' for 1 up to 'e' for 5.
      Exec({"DELETE FROM items WHERE id > 5", "UPDATE items SET name = char(96 + id), qty = id, code = NULL"});
    }
  }
}

TEST_F(DataSetTest, APostToAReadOnlyDatabaseFailsAndRetriesOnceItIsWritable) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  // From here the connection refuses writes but still reads, so the edit succeeds and only the
  // post fails.
  Exec({"PRAGMA query_only = 1"});
  items->Edit();
  Name(items)->SetAsString(u"z"_qs);
  // With no handler set, the database's error reaches the caller.
  EXPECT_THROW(items->Post(), EDatabaseError);
  EXPECT_EQ(items->State(), dsEdit);
  EXPECT_EQ(Name(items)->AsString(), u"z"_qs);
  items->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& a) { a = daAbort; };
  EXPECT_THROW(items->Post(), EAbort);
  EXPECT_EQ(items->State(), dsEdit);
  EXPECT_EQ(Name(items)->AsString(), u"z"_qs);
  int calls = 0;
  items->OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& a) {
    ++calls;
    // Lifts the block from inside the handler, so the retry it asks for finds a writable database.
    connection->ExecuteDirect(u"PRAGMA query_only = 0"_qs);
    a = daRetry;
  };
  items->Post();
  // One call means that the first attempt failed and the second went through.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Column(u"SELECT name FROM items WHERE id = 1"_qs), std::vector<QString>{u"z"_qs});
}

TEST_F(DataSetTest, BookmarksFindTheirRecordWhereverItMoved) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  items->SetRecNo(3);
  // Taken on "c" at place 3. The record inserted in front moves "c" to 4, and the bookmark has to
  // follow the record, not the place.
  const TBookmarkStr mark = items->Bookmark();
  items->First();
  items->Insert();
  Name(items)->SetAsString(u"first"_qs);
  items->Post();
  items->Last();
  items->SetBookmark(mark);
  EXPECT_EQ(items->RecNo(), 4);
  EXPECT_EQ(Name(items)->AsString(), u"c"_qs);
  items->Delete();
  // The bookmark's record is gone, and "junk" names none. Both are refused and the cursor stays at
  // 4.
  EXPECT_THROW(items->SetBookmark(mark), EDatabaseError);
  EXPECT_THROW(items->SetBookmark(TBookmarkStr("junk")), EDatabaseError);
  EXPECT_EQ(items->RecNo(), 4);
}

TEST_F(DataSetTest, ValuesComeInPagesWhenReadAndBlobsOnlyWhenAsked) {
  Exec({"CREATE TABLE many (id INTEGER PRIMARY KEY, name TEXT, pic BLOB)",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO many SELECT i, 'n' || i, X'0102' FROM n"});
  TSqlDataSet* many = OpenDataSet(u"many"_qs);
  // The count is known without any record's values having been read, as the empty cache shows.
  EXPECT_EQ(many->RecordCount(), 10000);
  EXPECT_EQ(many->CachedRecordCount(), 0);
  // Positions count from 0 and the names from 1, so position 500 holds "n501". Reading it brings
  // in one whole page. The active position only chooses which record the fields read: RecNo is
  // still 1 below.
  many->SetActivePosition(500);
  EXPECT_EQ(many->FieldByName(u"name"_qs)->AsString(), u"n501"_qs);
  EXPECT_EQ(many->CachedRecordCount(), TSqlDataSet::PageSize);

  // Changed behind the data set's back: the cached name stays as read, the BLOB is read now.
  Exec({"UPDATE many SET name = 'changed', pic = X'0A0B0C' WHERE id = 501"});
  EXPECT_EQ(many->FieldByName(u"name"_qs)->AsString(), u"n501"_qs);
  EXPECT_EQ(dynamic_cast<TBlobField*>(many->FieldByName(u"pic"_qs))->AsBytes(), QByteArray::fromHex("0A0B0C"));
  EXPECT_EQ(many->RecNo(), 1);

  // Steps of 7 read 1429 records spread over the whole table, far apart enough in total to touch
  // every part of it, and the cache must still stay within its limit.
  for (int i = 0; i < many->RecordCount(); i += 7) {
    many->SetActivePosition(i);
    many->FieldByName(u"name"_qs)->AsString();
  }
  EXPECT_LE(many->CachedRecordCount(), TSqlDataSet::CacheLimit);
  // Refresh drops the cached values, so the name changed in the database shows at last.
  many->Refresh();
  many->SetActivePosition(500);
  EXPECT_EQ(many->FieldByName(u"name"_qs)->AsString(), u"changed"_qs);
}

// Keys come a block at a time, found from either end of the table or from a neighbouring
// block read before; the keys leave gaps, so that a position cannot be taken for a key.
TEST_F(DataSetTest, RecordsAnywhereReadTheirOwnValuesWhicheverWayTheirKeysWereFound) {
  // Position i has key 3 * i + 7: 7, 10, 13 and so on up to 15004 at position 4999.
  Exec({"CREATE TABLE gaps (id INTEGER PRIMARY KEY, name TEXT)",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
        "INSERT INTO gaps SELECT 3 * i + 7, 'n' || i FROM n"});
  TSqlDataSet* gaps = OpenDataSet(u"gaps"_qs);
  ASSERT_EQ(gaps->RecordCount(), 5000);
  // The last record, then the block before it (a seek back), the first, the one after it (a
  // seek on), the middle (counted from the start), and back to where the first reads were.
  for (const int position : {4999, 3900, 0, 1500, 2600, 2047, 4095, 1, 4998}) {
    SCOPED_TRACE(position);
    gaps->SetActivePosition(position);
    EXPECT_EQ(gaps->FieldByName(u"name"_qs)->AsString(), u"n%1"_qs.arg(position));
    EXPECT_EQ(gaps->FieldByName(u"id"_qs)->AsInteger(), 3 * position + 7);
  }

  // A bookmark of a record whose block is not read: after a refresh nothing is read.
  gaps->SetRecNo(3001);
  // Record 3001 is position 3000, with key 9007.
  const TBookmarkStr mark = gaps->Bookmark();
  gaps->First();
  gaps->Refresh();
  gaps->SetBookmark(mark);
  EXPECT_EQ(gaps->RecNo(), 3001);
  Exec({"DELETE FROM gaps WHERE id = 7"});
  gaps->Refresh();
  // The length is passed because the bytes include zeros.
  EXPECT_THROW(gaps->SetBookmark(TBookmarkStr("\x08\0\0\0\0\0\0\0", 8)), EDatabaseError);

  // Deleting and inserting far from what was read keeps every other record where it stood.
  gaps->SetRecNo(4000);
  // With id 7 gone, position p holds the name n(p + 1), so record 4000 is "n4000". Deleting it
  // makes "n4001" current, and the insert goes in front of that, into the freed place. The count
  // is therefore 4999 again, with "n3999" before the new record and "n4001" after it.
  gaps->Delete();
  gaps->Insert();
  gaps->FieldByName(u"name"_qs)->SetAsString(u"new"_qs);
  gaps->Post();
  EXPECT_EQ(gaps->RecordCount(), 4999);
  for (const auto& [position, name] : {std::pair{3998, u"n3999"_qs}, {3999, u"new"_qs}, {4000, u"n4001"_qs}, {4998, u"n4999"_qs}}) {
    // RecNo counts from 1, the listed positions from 0.
    gaps->SetRecNo(position + 1);
    EXPECT_EQ(gaps->FieldByName(u"name"_qs)->AsString(), name);
  }
}

// Opening does not count: it knows the first block of records, and each way of asking for a
// record past them finds more (a block at a time), or all of them. Tables and queries alike.
TEST_F(DataSetTest, OpeningKnowsTheFirstRecordsAndAskingForMoreFindsThem) {
  Exec({"CREATE TABLE long (id INTEGER PRIMARY KEY, name TEXT)",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
        "INSERT INTO long SELECT 3 * i + 7, 'n' || i FROM n"});
  // A way of asking for records, and what must be true after it: the current record, how many
  // records are known, whether that is all of them, and Eof.
  struct Case {
    const char* way;
    std::function<void(TSqlDataSet&, const TBookmarkStr&)> ask;
    int recNo, known;
    bool all, eof;
  };
  // Records become known in blocks of 1024: first 1024, then 2048, then all 2500. Record 1025 or
  // 2000 needs the second block, while the bookmark of record 2300 needs the third, which reaches
  // the end. FindRecords and RecordCount learn of more records without moving the cursor, so RecNo
  // stays 1.
  const Case cases[] = {
      {"Next past them", [](TSqlDataSet& d, auto&) { d.SetRecNo(1024); d.Next(); }, 1025, 2048, false, false},
      {"RecNo beyond them", [](TSqlDataSet& d, auto&) { d.SetRecNo(2000); }, 2000, 2048, false, false},
      {"FindRecords", [](TSqlDataSet& d, auto&) { d.FindRecords(1100); }, 1, 2048, false, false},
      {"a bookmark beyond them", [](TSqlDataSet& d, auto& mark) { d.SetBookmark(mark); }, 2300, 2500, true, false},
      {"MoveBy past the end", [](TSqlDataSet& d, auto&) { d.MoveBy(5000); }, 2500, 2500, true, true},
      {"Last", [](TSqlDataSet& d, auto&) { d.Last(); }, 2500, 2500, true, true},
      {"RecordCount", [](TSqlDataSet& d, auto&) { d.RecordCount(); }, 1, 2500, true, false},
  };
  for (const bool isQuery : {false, true}) {
    const QString command = isQuery ? u"SELECT id, name FROM long ORDER BY id"_qs : u"long"_qs;
    TSqlDataSet* all = OpenDataSet(command, isQuery);
    all->SetRecNo(2300);
    // Taken from another data set over the same command, so the one under test has not met the
    // record when it is given the bookmark.
    const TBookmarkStr mark = all->Bookmark();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.way) + (isQuery ? " (query)" : " (table)"));
      // Opened anew for each case, since a data set used before would already know more than its
      // first block.
      TSqlDataSet* rows = OpenDataSet(command, isQuery);
      EXPECT_EQ(rows->KnownRecordCount(), 1024);
      EXPECT_FALSE(rows->AllRecordsKnown());
      c.ask(*rows, mark);
      EXPECT_EQ(rows->RecNo(), c.recNo);
      EXPECT_EQ(rows->KnownRecordCount(), c.known);
      EXPECT_EQ(rows->AllRecordsKnown(), c.all);
      EXPECT_EQ(rows->Eof(), c.eof);
      EXPECT_EQ(rows->FieldByName(u"name"_qs)->AsString(), u"n%1"_qs.arg(c.recNo - 1));
      // Asked last, because counting makes all records known and would spoil the checks above.
      EXPECT_EQ(rows->RecordCount(), 2500);
    }
  }
}

// A query's rows are read on by one statement: to the end and back to the first, at a row far
// ahead, after the database was closed under it and after another statement ran on its
// connection (which drops PostgreSQL's rows not yet given), each record reads its own values.
TEST_F(DataSetTest, AQueryReadsOnToItsEndAndFromAnyRowAgain) {
  Exec({"CREATE TABLE long (id INTEGER PRIMARY KEY, name TEXT)",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
        "INSERT INTO long SELECT i + 1, 'n' || i FROM n"});
  TSqlDataSet* rows = OpenDataSet(u"SELECT id, name FROM long ORDER BY id"_qs, true);
  int records = 0;
  for (; !rows->Eof(); rows->Next(), ++records) {
    // Reads values only at every 997th row, so most rows are passed by Next alone. As 997 is no
    // divisor of the block size, the rows read fall at different places in their blocks.
    if (records % 997 == 0) {
      ASSERT_EQ(rows->FieldByName(u"name"_qs)->AsString(), u"n%1"_qs.arg(records));
    }
  }
  EXPECT_EQ(records, 10000);
  EXPECT_TRUE(rows->AllRecordsKnown());
  const auto nameAt = [rows](int RecNo) {
    rows->SetRecNo(RecNo);
    return rows->FieldByName(u"name"_qs)->AsString();
  };
  // The walk ended at the last row, so this has to start again from the beginning.
  EXPECT_EQ(nameAt(1), u"n0"_qs);
  EXPECT_EQ(nameAt(5000), u"n4999"_qs);
  // Closes Qt's connection without the data set's knowledge; false keeps the lookup from opening
  // it first. The next read has to recover and still find row 5200.
  QSqlDatabase::database(connection->ConnectionName(), false).close();
  EXPECT_EQ(nameAt(5200), u"n5199"_qs);
  // Runs another statement on the same connection between two reads of the query.
  EXPECT_EQ(Column(u"SELECT name FROM long WHERE id = 2"_qs), std::vector<QString>{u"n1"_qs});
  EXPECT_EQ(nameAt(5300), u"n5299"_qs);
  EXPECT_EQ(nameAt(10000), u"n9999"_qs);
}

// A refresh knows as many records as were known; an appended record goes after the last one, not
// after the last one known.
TEST_F(DataSetTest, RefreshKeepsTheRecordsKnownAndAppendGoesToTheRealEnd) {
  Exec({"CREATE TABLE long (id INTEGER PRIMARY KEY, name TEXT)",
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
        "INSERT INTO long SELECT i + 1, 'n' || i FROM n"});
  TSqlDataSet* rows = OpenDataSet(u"long"_qs);
  // Record 1500 lies in the second block, so 2048 records are known before the refresh and again
  // after it.
  rows->SetRecNo(1500);
  rows->Refresh();
  EXPECT_EQ(rows->KnownRecordCount(), 2048);
  EXPECT_EQ(rows->RecNo(), 1500);
  EXPECT_EQ(rows->FieldByName(u"name"_qs)->AsString(), u"n1499"_qs);

  rows->Append();
  rows->FieldByName(u"name"_qs)->SetAsString(u"appended"_qs);
  rows->Post();
  // Only 2048 of the 3000 records were known when Append was called. The new one still comes after
  // all of them, at 3001 and not at 2049.
  EXPECT_EQ(rows->RecNo(), 3001);
  EXPECT_EQ(rows->RecordCount(), 3001);
  EXPECT_EQ(Column(u"SELECT name FROM long ORDER BY id DESC LIMIT 1"_qs), std::vector<QString>{u"appended"_qs});
  rows->Refresh();
  // All records were known before this refresh, so all are known after it, the appended one
  // included.
  EXPECT_TRUE(rows->AllRecordsKnown());
  rows->Last();
  EXPECT_EQ(rows->FieldByName(u"name"_qs)->AsString(), u"appended"_qs);

  // A table with no records is known whole at once.
  Exec({"CREATE TABLE vacant (id INTEGER PRIMARY KEY)"});
  TSqlDataSet* empty = OpenDataSet(u"vacant"_qs);
  EXPECT_TRUE(empty->AllRecordsKnown());
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_TRUE(empty->Eof());
}

TEST_F(DataSetTest, TheNextOperationReopensALostConnection) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  // Closes the connection underneath; false keeps Qt from opening it again during the lookup.
  QSqlDatabase::database(connection->ConnectionName(), false).close();
  EXPECT_FALSE(connection->Connected());
  // No call reconnects explicitly: reading, editing and posting simply go on, and the connection
  // is open again afterwards.
  EXPECT_EQ(Name(items)->AsString(), u"a"_qs);
  items->Edit();
  Name(items)->SetAsString(u"again"_qs);
  items->Post();
  EXPECT_TRUE(connection->Connected());
  EXPECT_EQ(Column(u"SELECT name FROM items WHERE id = 1"_qs), std::vector<QString>{u"again"_qs});
}

TEST_F(DataSetTest, FreeingTheConnectionClosesItsDataSetsAndLetsThemGo) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  TDataSource source(nullptr);
  source.SetDataSet(items);
  // The fixture's owned list still holds the data set, so it outlives its connection. It must be
  // closed and have let go of the pointer, and its source must see it as inactive.
  connection.reset();
  EXPECT_FALSE(items->Active());
  EXPECT_EQ(items->SQLConnection(), nullptr);
  EXPECT_EQ(source.State(), dsInactive);
  EXPECT_THROW(items->Open(), EDatabaseError);
}

TEST_F(DataSetTest, FieldListsAndMissingNamesAndClosedDataSets) {
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  TStringList names;
  items->GetFieldNames(&names);
  // Names come in column order, each followed by a line break, the last one too.
  EXPECT_EQ(names.Text(), u"id\r\nname\r\nqty\r\ncode\r\n"_qs);
  EXPECT_EQ(items->FieldCount(), 4);
  // Names are found whatever their case. FindField answers null for an unknown name, where
  // FieldByName throws.
  EXPECT_EQ(items->FindField(u"NAME"_qs), items->Fields(1));
  EXPECT_EQ(items->FindField(u"nope"_qs), nullptr);
  EXPECT_THROW(items->FieldByName(u"nope"_qs), EDatabaseError);
  // Four fields have the indexes 0 to 3, so 4 is the first one outside.
  EXPECT_THROW(items->Fields(4), EListError);
  items->Close();
  // The fields were made on opening and go on closing, so pointers to them must not be used after
  // Close.
  EXPECT_EQ(items->FieldCount(), 0);
  EXPECT_EQ(items->RecordCount(), 0);
  EXPECT_THROW(items->Edit(), EDatabaseError);
  items->SetCommandText(u"missing"_qs);
  EXPECT_THROW(items->Open(), EDatabaseError);
  // A failed Open leaves the data set closed.
  EXPECT_FALSE(items->Active());
}

}  // namespace
}  // namespace qel::testing
