// The data-aware memo and image on a form: what they show of their field as the data set moves,
// and the memo's typing written back through the data set.
#include "platform/controls/DBCtrls.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

// A red bitmap of 6 x 4 pixels, as BMP bytes.
QByteArray RedBitmap() {
  TBitmap bitmap;
  bitmap.SetSize(6, 4);
  bitmap.Canvas()->Brush().SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, 6, 4));
  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  return stream.ToByteArray();
}

// The 8-byte Paradox graphic header before Bytes.
QByteArray WithParadoxHeader(const QByteArray& Bytes) {
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  QByteArray header("\x01\x00\x00\x01", 4);
  const auto size = static_cast<quint32>(Bytes.size());
  // The size goes in lowest byte first on any machine: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) header.append(static_cast<char>(size >> (8 * i)));
  return header + Bytes;
}

// Puts a shown form over a notes table with a memo and an image column. The source is declared
// after the form and so is destroyed before it, while the base class's data sets and connection
// outlive both.
class DBCtrlsTest : public DataSetFixture {
 protected:
  DBCtrlsTest() {
    Exec({"CREATE TABLE notes (id INTEGER PRIMARY KEY, body MEMO, pic IMAGE)"});
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 200);
    form->Show();
  }
  // Writes one record through a data set of its own and closes it, so that a test's later data set
  // starts with the record in the table. The cast is needed because the bytes are set through
  // TBlobField.
  void Insert(int Id, const QString& Body, const QByteArray& Pic) {
    TSqlDataSet* notes = OpenDataSet(u"notes"_qs);
    notes->Append();
    notes->FieldByName(u"id"_qs)->SetAsInteger(Id);
    notes->FieldByName(u"body"_qs)->SetAsString(Body);
    dynamic_cast<TBlobField*>(notes->FieldByName(u"pic"_qs))->SetAsBytes(Pic);
    notes->Post();
    notes->Close();
  }
  // A control of class T on the form, bound to Field of the data source over DataSet.
  template <typename T>
  T* Bound(TDataSet* DataSet, const QString& Field) {
    auto* control = new T(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 60, 40);
    control->SetDataField(Field);
    control->SetDataSource(&source);
    // The data set, already open, is attached last, so a control already bound to its source has
    // to pick up the current record from this change.
    source.SetDataSet(DataSet);
    return control;
  }
  Driver driver;
  std::unique_ptr<TForm> form;
  TDataSource source{nullptr};
};

TEST_F(DBCtrlsTest, TheMemoShowsTheFieldOfTheCurrentRecordAndWritesWhatIsTypedOnPost) {
  Insert(1, u"第一"_qs, {});
  Insert(2, u"second"_qs, {});
  TSqlDataSet* notes = OpenDataSet(u"notes"_qs);
  TDBMemo* memo = Bound<TDBMemo>(notes, u"body"_qs);
  EXPECT_EQ(memo->Field(), notes->FieldByName(u"body"_qs));
  EXPECT_EQ(memo->Text(), u"第一"_qs);
  notes->Next();
  EXPECT_EQ(memo->Text(), u"second"_qs);

  // End puts the caret behind "second", so the typed mark gives "second!". The test does not call
  // Edit: the typing itself takes the data set from dsBrowse to dsEdit.
  driver.focus(memo);
  driver.key(VK_END);
  driver.type(u"!"_qs);
  EXPECT_EQ(notes->State(), dsEdit);
  notes->Post();
  EXPECT_EQ(Column(u"SELECT body FROM notes WHERE id = 2"_qs), std::vector<QString>{u"second!"_qs});

  notes->Close();
  // Closing destroys no control: the memo stays on the form, without a field and with empty text.
  EXPECT_EQ(memo->Field(), nullptr);
  EXPECT_EQ(memo->Text(), QString());
}

TEST_F(DBCtrlsTest, TheMemoOfAReadOnlyDataSetTakesNoTyping) {
  Insert(1, u"fixed"_qs, {});
  // A data set over a query cannot be modified, which is what makes the memo read-only here.
  TSqlDataSet* notes = OpenDataSet(u"SELECT body FROM notes"_qs, true);
  TDBMemo* memo = Bound<TDBMemo>(notes, u"body"_qs);
  EXPECT_TRUE(memo->ReadOnly());
  driver.focus(memo);
  driver.type(u"x"_qs);
  EXPECT_EQ(memo->Text(), u"fixed"_qs);
  EXPECT_EQ(notes->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, TheImageShowsAPictureFoundByItsContentAndNothingForOtherBytes) {
  const QByteArray bitmap = RedBitmap();
  Insert(1, {}, bitmap);
  Insert(2, {}, WithParadoxHeader(bitmap));
  Insert(3, {}, QByteArray("not a picture"));
  Insert(4, {}, {});
  TSqlDataSet* notes = OpenDataSet(u"notes"_qs);
  TDBImage* image = Bound<TDBImage>(notes, u"pic"_qs);
  // One answer for each record in id order: the bare bitmap, the bitmap behind the Paradox header,
  // bytes that are no picture, and an empty field.
  const bool shown[] = {true, true, false, false};
  for (bool expected : shown) {
    SCOPED_TRACE(notes->RecNo());
    ASSERT_EQ(image->Picture()->Graphic() != nullptr, expected);
    if (expected) {
      EXPECT_EQ(image->Picture()->Width(), 6);
      driver.pump();
      // The control is 60 x 40, so (30, 20) is its centre. Pending messages are pumped first, so
      // that the picture of the new record has been painted.
      EXPECT_EQ(driver.surface(image).pixelColor(30, 20), QColor(Qt::red));
    }
    notes->Next();
  }
}

}  // namespace
}  // namespace qel::testing
