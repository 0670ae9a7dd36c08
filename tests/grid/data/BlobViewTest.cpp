// The BLOB viewer and the grid's BLOB fields, on a database of the test's own (see
// tests/platform/data/TestDatabase.h): what the viewer shows for each kind of content, how it saves and loads the field, what it does when
// that fails or the data set goes away, and the pictures of bound cells.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BlobFixtures.h"
#include "grid/data/ViewBlobForm.h"
#include "grid/model/PictureSniff.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/DBCtrls.h"
#include "platform/data/SqlExpr.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "GridFixture.h"
#include "tests/platform/data/TestDatabase.h"

namespace qel::testing {
namespace {

// A file that cannot be opened reads as "<missing>", so a comparison with empty content cannot
// pass by accident.
QByteArray ReadFile(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& Name, const QByteArray& Bytes) {
  QFile file(Name);
  // The assertion needs a void function and returns from this one only: after a failure the
  // calling test still runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

// The kind comes from the bytes, not from the extension in Name, so a file saved under the wrong
// kind is noticed.
QString KindOfFile(const QString& Name) {
  TStringStream stream(ReadFile(Name));
  return sniff::PictureExtension(&stream);
}

// A table "pics" with a memo, a BLOB and a graphic (IMAGE) column, one record per Add, and a
// grid that owns the viewer, as a bound grid does.
struct BlobTable : GridFixture {
  // The folder is declared before the database because MakeTestDatabase takes it, and members are
  // built in this order and destroyed in reverse.
  QTemporaryDir dir;
  std::unique_ptr<TestDatabase> database = MakeTestDatabase(dir);
  // The form owns the connection and the table and frees them, so the destructor does not.
  TSqlConnection* connection = new TSqlConnection(&form);
  TSqlDataSet* table = new TSqlDataSet(&form);

  // Checks is pasted right after the last column, so a table constraint has to bring its own
  // leading comma, as in ", CHECK (length(data) < 100)".
  explicit BlobTable(const QString& Checks = QString()) {
    database->Connect(*connection);
    database->Exec(*connection, QStringLiteral(
        "CREATE TABLE pics (id INTEGER PRIMARY KEY, note MEMO, data BLOB, pic IMAGE%1)").arg(Checks));
    table->SetSQLConnection(connection);
    table->SetCommandText(QStringLiteral("pics"));
    table->Open();
    // The logs of both services outlive a fixture. Clearing them here lets a test count only the
    // boxes and dialogs it caused itself.
    MessageBoxService().Reset();
    CommonDialogService().Reset();
  }
  ~BlobTable() {
    // The viewer is reached through a global accessor and is owned by the grid. Deleting it here,
    // before the base fixture goes, lets the next fixture start without one; deleting null does
    // nothing.
    delete ViewBlobForm();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
  }
  TBlobField* Field(const char* Name) {
    return static_cast<TBlobField*>(table->FieldByName(QString::fromLatin1(Name)));
  }
  // A null array leaves the field unassigned in the new record, which is how the "empty" case gets
  // its content. An array that is empty but not null would still be assigned.
  void Add(const char* Name, const QByteArray& Bytes) {
    table->Append();
    if (!Bytes.isNull()) Field(Name)->SetAsBytes(Bytes);
    table->Post();
  }
  // The viewer made by the grid, showing Name.
  TfrmViewBlob& Show(const char* Name) {
    // The viewer is made on the first call and used again by later ones, so a test may call Show
    // repeatedly for different fields.
    if (!ViewBlobForm()) SetViewBlobForm(new TfrmViewBlob(grid));
    ViewBlobForm()->ShowField(Field(Name));
    return *ViewBlobForm();
  }
  QString Path(const char* Name) const { return dir.filePath(QString::fromLatin1(Name)); }
};

TDialogAnswer Chosen(const QString& FileName, int FilterIndex = 1) {
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Buffer = FileName;
  answer.FilterIndex = FilterIndex;
  return answer;
}

// Which of the four display controls shows.
QString Shown(TfrmViewBlob& Viewer) {
  // The visible controls are joined, so two showing at once give "Image1,DBMemo1" and fail a
  // comparison that expects one. An empty string means that none shows. Panel1 adds its caption,
  // which tells empty content from unknown content.
  QStringList shown;
  if (Viewer.Image1()->Visible()) shown << "Image1";
  if (Viewer.DBMemo1()->Visible()) shown << "DBMemo1";
  if (Viewer.DBImage1()->Visible()) shown << "DBImage1";
  if (Viewer.Panel1()->Visible()) shown << "Panel1 " + Viewer.Panel1()->Caption();
  return shown.join(',');
}

TEST(BlobViewTest, ShowsTheFieldByItsContent) {
  struct Case {
    const char* name;
    const char* field;
    QByteArray content;
    QString shown;
    QString pictureClass;
  } cases[] = {
      {"empty", "data", QByteArray(), "Panel1 ( Empty )", ""},
      {"unknown bytes", "data", "hello, world", "Panel1 ( Unknow )", ""},
      {"memo", "note", "a line of text", "DBMemo1", ""},
      {"JPEG", "data", blobs::Jpeg(), "Image1", "TJPEGImage"},
      {"GIF", "data", blobs::Gif(), "Image1", "TGIFPicture"},
      {"bitmap", "data", blobs::Bmp(), "Image1", "TBitmap"},
      {"EMF", "data", blobs::Emf(), "Image1", "TMetafileEn"},
      {"placeable WMF", "data", blobs::Wmf(), "Image1", "TMetafileEn"},
      {"WMF with a wrong checksum", "data", blobs::Wmf(false), "Panel1 ( Unknow )", ""},
      {"old graphic-field header", "pic", blobs::Paradox(), "DBImage1", ""},
      {"PNG", "data", blobs::Png(), "Image1", "TPngImage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table and viewer for each case keep a picture left by the case before from passing
    // as this one's.
    BlobTable t;
    t.Add(c.field, c.content);
    TfrmViewBlob& viewer = t.Show(c.field);
    EXPECT_EQ(Shown(viewer), c.shown);
    EXPECT_EQ(viewer.Caption(), QString::fromLatin1(c.field));
    EXPECT_TRUE(viewer.Visible());
    EXPECT_EQ(viewer.Field(), t.Field(c.field));
    TGraphic* picture = viewer.Image1()->Picture()->Graphic();
    EXPECT_EQ(picture ? picture->ClassName() : QString(), c.pictureClass);
    // The memo and the database image are bound to the field by name. One of them may hold a field
    // name only while it is the control in use; for the other kinds both names must be empty.
    const bool bound = c.shown == "DBMemo1" || c.shown == "DBImage1";
    EXPECT_EQ(viewer.DBMemo1()->DataField().isEmpty() && viewer.DBImage1()->DataField().isEmpty(),
              !bound);
  }
}

TEST(BlobViewTest, SavesTheFieldConvertedToTheKindItsNameAsksFor) {
  // Typed and filter are what the dialog answers, saved is the file expected. A typed extension
  // decides over the filter: "out.jpg" with filter 3 stays a JPEG. The filter counts when no
  // extension is typed: "out" with filter 4 becomes "out.gif", with filter 7 it stays "out".
  struct Case {
    const char* name;
    QByteArray content;
    const char* typed;
    int filter;
    const char* saved;
    QString kind;  // the picture kind of the file; empty: the content as it is
  } cases[] = {
      {"JPEG as .jpg", blobs::Jpeg(), "out.jpg", 3, "out.jpg", ""},
      {"JPEG as .BMP", blobs::Jpeg(), "out.BMP", 1, "out.BMP", ".bmp"},
      {"JPEG as .dat", blobs::Jpeg(), "out.dat", 7, "out.dat", ""},
      {"GIF filter adds .gif", blobs::Jpeg(), "out", 4, "out.gif", ".gif"},
      {"any-file filter adds nothing", blobs::Jpeg(), "out", 7, "out", ""},
      {"bitmap as .emf", blobs::Bmp(), "out.emf", 5, "out.emf", ".emf"},
      {"EMF as .wmf", blobs::Emf(), "out.wmf", 6, "out.wmf", ".wmf"},
      {"WMF as .emf", blobs::Wmf(), "out.emf", 5, "out.emf", ".emf"},
      {"GIF as .jpeg", blobs::Gif(), "out.jpeg", 2, "out.jpeg", ".jpg"},
      {"PNG as .bmp", blobs::Png(), "out.bmp", 3, "out.bmp", ".bmp"},
      {"unknown bytes as .jpg", "hello", "out.jpg", 1, "out.jpg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlobTable t;
    t.Add("data", c.content);
    TfrmViewBlob& viewer = t.Show("data");
    // The answer must be scripted before the click, since the handler asks for the file name while
    // it runs.
    CommonDialogService().ScriptAnswers({Chosen(t.Path(c.typed), c.filter)});
    viewer.menSImgClick(nullptr);
    const QString saved = t.Path(c.saved);
    // With no kind given the bytes must match exactly, so a JPEG saved as .jpg is copied and not
    // compressed again. A converted file is checked by kind only.
    if (c.kind.isEmpty())
      EXPECT_EQ(ReadFile(saved), c.content);
    else
      EXPECT_EQ(KindOfFile(saved), c.kind);
    EXPECT_TRUE(MessageBoxService().Log().empty());
  }
  // The old graphic-field form saved as .bmp is its bitmap.
  BlobTable t;
  t.Add("pic", blobs::Paradox());
  t.Show("pic").SaveField(t.Field("pic"), t.Path("pic.bmp"));
  // The field holds 8 header bytes before the bitmap. Equality shows that the header is dropped
  // and the bitmap is not encoded anew.
  EXPECT_EQ(ReadFile(t.Path("pic.bmp")), blobs::Bmp());
}

TEST(BlobViewTest, ASaveThatFailsIsToldAndLeavesTheFileAsItWas) {
  BlobTable t;
  // FF D8 is how a JPEG starts, but what follows cannot be decoded. The .bmp target forces a
  // conversion, so the save fails there; a plain copy would have succeeded.
  t.Add("data", QByteArray("\xFF\xD8 not really a JPEG"));
  WriteFile(t.Path("old.bmp"), "the file before");
  // Listed once old.bmp exists, so the later comparison shows both a file left behind and a file
  // lost.
  const QStringList files = QDir(t.dir.path()).entryList(QDir::Files);
  CommonDialogService().ScriptAnswers({Chosen(t.Path("old.bmp"))});
  t.Show("data").menSImgClick(nullptr);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(ReadFile(t.Path("old.bmp")), QByteArray("the file before"));
  EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), files);  // no temporary file is left
}

TEST(BlobViewTest, LoadsAFileIntoTheFieldAndPostsIt) {
  BlobTable t;
  t.Add("data", "old bytes");
  WriteFile(t.Path("new.gif"), blobs::Gif());
  CommonDialogService().ScriptAnswers({Chosen(t.Path("new.gif"))});
  t.Show("data").menLImgClick(nullptr);
  EXPECT_EQ(t.table->State(), dsBrowse);
  // Reading the record again makes the comparison below use what the database stored, not what the
  // field still had in memory.
  t.table->Refresh();
  EXPECT_EQ(t.Field("data")->AsBytes(), blobs::Gif());
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

TEST(BlobViewTest, ALoadThatFailsIsToldAndLeavesTheFieldAsItWas) {
  struct Case {
    const char* name;
    const char* field;
    QByteArray file;
    QString message;
  } cases[] = {
      // A graphic field takes bitmaps only.
      {"JPEG into a graphic field", "pic", blobs::Jpeg(), "Invalid format type for pic"},
      // The table refuses BLOBs longer than 100 bytes: the post fails.
      {"refused by the database", "data", blobs::Bmp(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The constraint covers only the data column. The pic case is therefore refused by the field
    // itself, while the bitmap in data gets as far as the post. The starting value "old" is 3
    // bytes long and passes.
    BlobTable t(QStringLiteral(", CHECK (length(data) < 100)"));
    t.Add(c.field, "old");
    WriteFile(t.Path("file"), c.file);
    CommonDialogService().ScriptAnswers({Chosen(t.Path("file"))});
    t.Show(c.field).menLImgClick(nullptr);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(MessageBoxService().Log()[0].Owner, ViewBlobForm()->Handle());
    // The database words its own refusal, so that case leaves the message empty and its text goes
    // unchecked.
    if (!c.message.isEmpty()) {
      EXPECT_EQ(MessageBoxService().Log()[0].Text, c.message);
    }
    // The record was being browsed before the load, so a failed load has to end the edit it began.
    EXPECT_EQ(t.table->State(), dsBrowse);
    t.table->Refresh();
    EXPECT_EQ(t.Field(c.field)->AsBytes(), QByteArray("old"));
  }
}

TEST(BlobViewTest, ALoadIntoARecordTheUserEditsKeepsTheirOtherValues) {
  BlobTable t(QStringLiteral(", CHECK (length(data) < 100)"));
  t.Add("data", "old");
  // Here the edit was begun before the load. A failure may therefore not cancel it, as that would
  // throw away the note; only the data field goes back to "old", and the record stays in edit
  // state.
  t.table->Edit();
  t.Field("note")->SetAsString(QStringLiteral("typed"));
  WriteFile(t.Path("big.bmp"), blobs::Bmp());
  CommonDialogService().ScriptAnswers({Chosen(t.Path("big.bmp"))});
  t.Show("data").menLImgClick(nullptr);
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(t.table->State(), dsEdit);
  EXPECT_EQ(t.Field("note")->AsString(), QStringLiteral("typed"));
  EXPECT_EQ(t.Field("data")->AsBytes(), QByteArray("old"));
}

TEST(BlobViewTest, DropsTheFieldWhenItsDataSetClosesOrGoesAway) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "closed");
    BlobTable t;
    t.Add("data", blobs::Bmp());
    TfrmViewBlob& viewer = t.Show("data");
    if (freed)
      delete t.table;
    else
      t.table->Close();
    EXPECT_EQ(viewer.Field(), nullptr);
    EXPECT_EQ(Shown(viewer), QString());
    // An answer stands ready, so a handler that still opened a dialog would get through and leave
    // an entry in the log. The empty log shows that both return early without a field.
    CommonDialogService().ScriptAnswers({Chosen(t.Path("out.bmp"))});
    viewer.menSImgClick(nullptr);
    viewer.menLImgClick(nullptr);
    EXPECT_TRUE(CommonDialogService().Log().empty());
  }
}

// A grid bound to the table, each record a body row; the viewer follows its current cell.
TEST(BlobViewTest, TheGridShowsTheCurrentCellsBlobFieldWhileAutoShowBlobFieldIsOn) {
  BlobTable t;
  t.Add("data", blobs::Bmp());
  t.Add("data", "not a picture");
  t.grid->SetNeighbours(nullptr);  // the grid's own editing and data sides
  auto* source = new TDataSource(&t.form);
  source->SetDataSet(t.table);
  t.grid->SetDataSource(source);
  // rows maps a record number, counted from 0, to its grid row. The -1 marks what was not found,
  // and the assertions below stop the test before such an index is used.
  int dataCol = -1, idCol = -1, rows[2] = {-1, -1};
  for (int col = 0; col < t.grid->Cols(); ++col) {
    if (t.grid->ColumnField(col) == t.Field("data")) dataCol = col;
    if (t.grid->ColumnField(col) == t.table->FieldByName("id")) idCol = col;
  }
  ASSERT_GE(dataCol, 0);
  for (int row = 0; row < t.grid->Rows(); ++row)
    if (const int record = t.grid->GetDBNo(row, dataCol); record >= 0) rows[record] = row;
  ASSERT_GE(rows[1], 0);

  t.grid->SetFocusCell(rows[0], dataCol);
  EXPECT_EQ(ViewBlobForm(), nullptr) << "off: the viewer never opens";
  EXPECT_EQ(t.grid->GetDBCellGraphic(rows[0], dataCol), nullptr) << "off: cells show no picture";

  // The focus does not move here: switching the option on must by itself show the field of the
  // cell already focused.
  t.grid->SetAutoShowBlobField(true);
  ASSERT_NE(ViewBlobForm(), nullptr);
  TfrmViewBlob& viewer = *ViewBlobForm();
  EXPECT_EQ(Shown(viewer), QStringLiteral("Image1"));
  EXPECT_TRUE(viewer.Visible());
  const TRect area = Screen()->WorkAreaRect();
  EXPECT_EQ(viewer.BoundsRect().BottomRight(), area.BottomRight());
  // A cell's picture reads its own record; the data set stays on the current one.
  const std::unique_ptr<TGraphic> picture = t.grid->GetDBCellGraphic(rows[0], dataCol);
  ASSERT_NE(picture, nullptr);
  // The pictures are the 6 by 4 square from BlobFixtures.h, hence this width and the height below.
  EXPECT_EQ(picture->Width(), 6);
  t.grid->SetFocusCell(rows[1], dataCol);
  EXPECT_EQ(t.grid->GetDBCellGraphic(rows[0], dataCol)->Height(), 4);
  EXPECT_EQ(t.grid->GetDBCellGraphic(rows[1], dataCol), nullptr);
  // RecNo counts from 1, so 2 is the record of rows[1]. Drawing the picture of rows[0] just before
  // must not have moved the data set.
  EXPECT_EQ(t.table->RecNo(), 2);
  EXPECT_EQ(Shown(viewer), QStringLiteral("Panel1 ( Unknow )"));

  // The id column is no BLOB field, so the viewer is emptied instead of keeping the content of the
  // cell left behind.
  t.grid->SetFocusCell(rows[1], idCol);
  EXPECT_EQ(Shown(viewer), QString());
  EXPECT_EQ(viewer.Caption(), QString());
  t.grid->SetAutoShowBlobField(false);
  EXPECT_FALSE(viewer.Visible());
  // Unbinds the grid while the source and the table still exist.
  t.grid->SetDataSource(nullptr);
}

}  // namespace
}  // namespace qel::testing
