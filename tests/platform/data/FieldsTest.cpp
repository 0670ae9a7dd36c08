// Field kinds: the class a declared column type chooses, the texts a stored value shows, and a
// value written through EditText, posted and read back from the database.
#include <functional>

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

using FieldsTest = DataSetFixture;

// One row of the table that drives the first test. The rows fill it by position, so a new member
// or a changed order means touching each of them.
struct FieldCase {
  const char* Declared;
  const char* Stored;  // SQL literal
  // A std::function lets rows that test for different classes share one member type. It receives
  // the live field, because the class can only be asked for once the data set is open.
  std::function<bool(TField*)> IsClass;
  TFieldType Type;
  QString Display;
  QString Edit;
  QString Typed;    // assigned to EditText
  QString ReadBack; // the stored text afterwards, as SQLite gives it
};

// Builds the class check for a row. The cast also succeeds for a class derived from T, which is
// why the test compares DataType() as well.
template <typename T>
std::function<bool(TField*)> Is() {
  return [](TField* f) { return dynamic_cast<T*>(f) != nullptr; };
}

TEST_F(FieldsTest, EachDeclaredTypeChoosesItsFieldClassShowsItsValueAndWritesTypedText) {
  // Display, Edit, Typed and ReadBack are apart because they can differ. MONEY shows 1234.5 as
  // 1234.50 yet stores a typed 3.1 as 3.1, BOOLEAN turns a typed "f" into a stored 0, DATETIME
  // completes a bare date with 00:00:00, and MEMO shows "(MEMO)" while its edit text is the whole
  // content.
  const FieldCase cases[] = {
      {"TEXT", "'一二三'", Is<TWideStringField>(), ftWideString, u"一二三"_qs, u"一二三"_qs, u"四五"_qs, u"四五"_qs},
      {"VARCHAR(20)", "'abc'", Is<TWideStringField>(), ftWideString, u"abc"_qs, u"abc"_qs, u"xyz"_qs, u"xyz"_qs},
      {"INTEGER", "42", Is<TIntegerField>(), ftInteger, u"42"_qs, u"42"_qs, u"-7"_qs, u"-7"_qs},
      {"SMALLINT", "12", Is<TSmallintField>(), ftSmallint, u"12"_qs, u"12"_qs, u"300"_qs, u"300"_qs},
      {"BIGINT", "5000000000", Is<TLargeintField>(), ftLargeint, u"5000000000"_qs, u"5000000000"_qs, u"6000000000"_qs, u"6000000000"_qs},
      {"REAL", "1234.5", Is<TFloatField>(), ftFloat, u"1234.5"_qs, u"1234.5"_qs, u"0.25"_qs, u"0.25"_qs},
      {"MONEY", "1234.5", Is<TCurrencyField>(), ftCurrency, u"1234.50"_qs, u"1234.50"_qs, u"3.1"_qs, u"3.1"_qs},
      {"NUMERIC(10,2)", "12.25", Is<TBCDField>(), ftBCD, u"12.25"_qs, u"12.25"_qs, u"99.5"_qs, u"99.5"_qs},
      {"BOOLEAN", "1", Is<TBooleanField>(), ftBoolean, u"True"_qs, u"True"_qs, u"f"_qs, u"0"_qs},
      {"DATE", "'2024-03-01'", Is<TDateField>(), ftDate, u"2024-03-01"_qs, u"2024-03-01"_qs, u"2025-12-31"_qs, u"2025-12-31"_qs},
      {"TIME", "'08:30:00'", Is<TTimeField>(), ftTime, u"08:30:00"_qs, u"08:30:00"_qs, u"17:05:09"_qs, u"17:05:09"_qs},
      {"DATETIME", "'2024-03-01 08:30:00'", Is<TDateTimeField>(), ftDateTime, u"2024-03-01 08:30:00"_qs,
       u"2024-03-01 08:30:00"_qs, u"2024-03-02"_qs, u"2024-03-02 00:00:00"_qs},
      {"MEMO", "'line 1\nline 2'", Is<TMemoField>(), ftMemo, u"(MEMO)"_qs, u"line 1\nline 2"_qs, u"备注"_qs, u"备注"_qs},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.Declared);
    // The cases share one database and the table name t, so the table of the previous case has to
    // go first.
    Exec({"DROP TABLE IF EXISTS t"});
    connection->ExecuteDirect(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v %1)").arg(QLatin1String(c.Declared)));
    // The literal may hold Chinese text and is decoded as UTF-8; Latin-1, enough for the ASCII
    // type names above, would split each such character into several.
    connection->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (1, %1)").arg(QString::fromUtf8(c.Stored)));
    TSqlDataSet* t = OpenDataSet(u"t"_qs);
    TField* v = t->FieldByName(u"v"_qs);
    EXPECT_TRUE(c.IsClass(v));
    EXPECT_EQ(v->DataType(), c.Type);
    EXPECT_EQ(v->DisplayText(), c.Display);
    EXPECT_EQ(v->EditText(), c.Edit);
    t->Edit();
    v->SetEditText(c.Typed);
    t->Post();
    // The cast yields text whatever storage class SQLite chose, so one comparison serves numbers,
    // dates and strings. Expecting a single row also shows that the post updated the record and
    // added none.
    EXPECT_EQ(Column(u"SELECT CAST(v AS TEXT) FROM t"_qs), std::vector<QString>{c.ReadBack});
    t->Close();
  }
}

TEST_F(FieldsTest, BlobsReadAndWriteTheirBytesAndShowTheirClass) {
  // The picture starts with four bytes and data with NULL, so whatever data holds later can only
  // have come through the file.
  Exec({"CREATE TABLE pics (id INTEGER PRIMARY KEY, data BLOB, pic IMAGE)", "INSERT INTO pics VALUES (1, NULL, X'424D0102')"});
  TSqlDataSet* pics = OpenDataSet(u"pics"_qs);
  auto* data = dynamic_cast<TBlobField*>(pics->FieldByName(u"data"_qs));
  auto* pic = dynamic_cast<TGraphicField*>(pics->FieldByName(u"pic"_qs));
  // Stops the test here if either cast failed, since both pointers are dereferenced below.
  ASSERT_TRUE(data && pic);
  // The cast to TBlobField would accept a derived class too, so this rules out that a plain BLOB
  // was taken for a memo.
  EXPECT_EQ(dynamic_cast<TMemoField*>(data), nullptr);
  // The column is still NULL at this point, and the class text is expected all the same.
  EXPECT_EQ(data->DisplayText(), u"(Blob)"_qs);
  EXPECT_EQ(pic->DisplayText(), u"(GRAPHIC)"_qs);
  EXPECT_EQ(pic->BlobSize(), 4);

  const QString file = folder.filePath(u"pic.bin"_qs);
  pic->SaveToFile(file);
  pics->Edit();
  data->LoadFromFile(file);
  pics->Post();
  // SQLite's hex() writes capital letters, so the expected text must do so too.
  EXPECT_EQ(Column(u"SELECT hex(data) FROM pics"_qs), std::vector<QString>{u"424D0102"_qs});

  // Reads through the still open data set after the post, so its own view of the blob is checked
  // beside the database's.
  TMemoryStream out;
  data->SaveToStream(&out);
  EXPECT_EQ(out.ToByteArray(), QByteArray::fromHex("424D0102"));
}

TEST_F(FieldsTest, BadTextIsRefusedWithAClearErrorAndTheFieldKeepsItsValue) {
  Exec({"CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, d DATE, s SMALLINT)", "INSERT INTO t VALUES (1, 5, '2024-03-01', 1)"});
  TSqlDataSet* t = OpenDataSet(u"t"_qs);
  // One edit spans all three refusals, so the checks below see the record as the failed
  // assignments left it.
  t->Edit();
  EXPECT_THROW(t->FieldByName(u"n"_qs)->SetEditText(u"abc"_qs), EConvertError);
  // The text has the shape of a date, but there is no month 13 and no day 45.
  EXPECT_THROW(t->FieldByName(u"d"_qs)->SetEditText(u"2024-13-45"_qs), EConvertError);
  // 70000 is a proper integer but exceeds the 16-bit maximum of 32767. The range is refused with
  // EDatabaseError, unlike the unreadable texts above, which raise EConvertError.
  EXPECT_THROW(t->FieldByName(u"s"_qs)->SetAsInteger(70000), EDatabaseError);
  EXPECT_EQ(t->FieldByName(u"n"_qs)->AsInteger(), 5);
  EXPECT_EQ(t->FieldByName(u"d"_qs)->DisplayText(), u"2024-03-01"_qs);
  EXPECT_EQ(t->FieldByName(u"s"_qs)->AsInteger(), 1);
  // A refused assignment must not mark the record as changed either.
  EXPECT_FALSE(t->Modified());
}

TEST_F(FieldsTest, AStoredTextThatIsNoDateShowsAsItIsAndANullShowsEmpty) {
  // SQLite does not enforce the declared type, so 'soon' is stored as text in the DATE column.
  Exec({"CREATE TABLE t (id INTEGER PRIMARY KEY, d DATE, n REAL)", "INSERT INTO t VALUES (1, 'soon', NULL)"});
  TSqlDataSet* t = OpenDataSet(u"t"_qs);
  EXPECT_EQ(t->FieldByName(u"d"_qs)->DisplayText(), u"soon"_qs);
  EXPECT_TRUE(t->FieldByName(u"n"_qs)->IsNull());
  EXPECT_EQ(t->FieldByName(u"n"_qs)->DisplayText(), QString());
}

// SQLite keeps what it is given: a text in a column declared for numbers shows as it is (not as
// 0), asking for its number is refused, and posting the record leaves it alone.
TEST_F(FieldsTest, AStoredTextThatIsNoNumberShowsAsItIsAndPostingLeavesIt) {
  Exec({"CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, b NUMERIC(10,2), m MONEY, k TEXT)",
        "INSERT INTO t VALUES (1, 'many', 'some', 'few', 'lots', 'x')"});
  TSqlDataSet* t = OpenDataSet(u"t"_qs);
  for (const char16_t* name : {u"i", u"r", u"b", u"m"}) {
    TField* field = t->FieldByName(QString::fromUtf16(name));
    SCOPED_TRACE(field->FieldName().toStdString());
    EXPECT_EQ(field->DisplayText(), field->AsString());
    EXPECT_EQ(field->EditText(), field->AsString());
    // Needed beside the two comparisons above: they would also hold if AsString() itself turned
    // the text into 0.
    EXPECT_NE(field->DisplayText(), u"0"_qs);
  }
  EXPECT_THROW(t->FieldByName(u"i"_qs)->AsInteger(), EVariantError);
  t->Edit();
  // Only k is assigned, so the post has a real change to write while the four mismatched columns
  // stay untouched.
  t->FieldByName(u"k"_qs)->SetAsString(u"y"_qs);
  t->Post();
  // Joining the columns checks them at once: 'many', 'some', 'few' and 'lots' unchanged, then the
  // new 'y'. A column that became NULL would make the whole result NULL.
  EXPECT_EQ(Column(u"SELECT i || r || b || m || k FROM t"_qs), std::vector<QString>{u"manysomefewlotsy"_qs});
}

TEST_F(FieldsTest, GetAndSetTextHandlersReplaceTheConversions) {
  Exec({"CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)", "INSERT INTO t VALUES (1, 5)"});
  TSqlDataSet* t = OpenDataSet(u"t"_qs);
  TField* n = t->FieldByName(u"n"_qs);
  // DisplayText() passes true and gets "#5", EditText() passes false and gets "=5". The handler
  // reads AsString(), because asking for either of those texts would call it again.
  n->OnGetText = [](TField* f, QString& text, bool display) { text = (display ? u"#"_qs : u"="_qs) + f->AsString(); };
  // Stores the length of the text, a result no ordinary conversion gives: "abcd" becomes 4, which
  // proves that the handler ran in its place.
  n->OnSetText = [](TField* f, const QString& text) { f->SetAsInteger(text.size()); };
  EXPECT_EQ(n->DisplayText(), u"#5"_qs);
  EXPECT_EQ(n->EditText(), u"=5"_qs);
  t->Edit();
  n->SetEditText(u"abcd"_qs);
  EXPECT_EQ(n->AsInteger(), 4);
}

TEST_F(FieldsTest, ALookupFieldShowsTheLookedUpTextAndWritingItWritesTheKey) {
  Exec({"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO customers VALUES (1, '甲'), (2, '乙')",
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER)", "INSERT INTO orders VALUES (10, 2)"});
  TSqlDataSet* customers = OpenDataSet(u"customers"_qs);
  TSqlDataSet* orders = OpenDataSet(u"orders"_qs);
  // The field is made by hand, as no column of orders bears its name. The value of orders.customer
  // is sought in customers.id and the name found there is shown, so order 10 with customer 2 shows
  // 乙.
  auto* lookup = new TWideStringField(orders);
  lookup->SetFieldName(u"customer_name"_qs);
  lookup->SetFieldKind(fkLookup);
  lookup->SetLookupDataSet(customers);
  lookup->SetLookupKeyFields(u"id"_qs);
  lookup->SetLookupResultField(u"name"_qs);
  lookup->SetKeyFields(u"customer"_qs);
  // Joins the data set last, when the lookup is fully described; orders is already open by then.
  lookup->SetDataSet(orders);

  // The capitals show that field names are found regardless of case.
  EXPECT_EQ(orders->FindField(u"CUSTOMER_NAME"_qs), lookup);
  EXPECT_EQ(lookup->DisplayText(), u"乙"_qs);
  EXPECT_TRUE(lookup->CanModify());
  orders->Edit();
  // Writing runs the lookup backwards: the name 甲 is found in customers and its id, 1, goes into
  // orders.customer.
  lookup->SetAsString(u"甲"_qs);
  EXPECT_EQ(orders->FieldByName(u"customer"_qs)->AsInteger(), 1);
  // No customer has this name, so there is no key to write. The post that follows still stores 1,
  // which shows that the refusal left the earlier key in place.
  EXPECT_THROW(lookup->SetAsString(u"丙"_qs), EDatabaseError);
  orders->Post();
  EXPECT_EQ(Column(u"SELECT customer FROM orders"_qs), std::vector<QString>{u"1"_qs});
  // Closing frees the data fields only: the lookup field stays for the next opening.
  orders->Close();
  orders->Open();
  // Compares the pointer, so a newly created field of the same name would not pass.
  EXPECT_EQ(orders->FindField(u"customer_name"_qs), lookup);
  EXPECT_EQ(lookup->DisplayText(), u"甲"_qs);
}

}  // namespace
}  // namespace qel::testing
