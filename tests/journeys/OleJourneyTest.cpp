// Embedded objects and BLOB fields as a person reaches them from a grid in a main window:
// paste special from the application's tool bar onto an object of the grid, a link to a
// picture file that shows the file and opens it on a double click, links made through the
// insert-object dialog and paste special's Link Source and managed on the link page of the
// object's properties, and the BLOB viewer of a bound grid, dragged by its title bar into the
// main window and out again.
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "JourneyWindow.h"
#include "grid/data/ViewBlobForm.h"
#include "graphics/OleDataObject.h"
#include "graphics/OleDialogs.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/QelColumn.h"
#include "richedit/QelRichEdit.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Streams.h"
#include "platform/data/Fields.h"
#include "platform/data/SqlExpr.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/WindowSystem.h"

namespace qel::journeys {
namespace {

TBitmap* SolidBitmap(TBitmap& Bitmap, TColor Color, int Width, int Height) {
  Bitmap.SetSize(Width, Height);
  Bitmap.Canvas()->Brush().SetColor(Color);
  Bitmap.Canvas()->FillRect(TRect(0, 0, Width, Height));
  return &Bitmap;
}

// A click on a control of one of our dialogs, in the dialog's own Qt window.
void ClickInDialog(TControl* Control) {
  TWinControl* top = nullptr;
  for (TControl* at = Control; at; at = at->Parent()) top = dynamic_cast<TWinControl*>(at);
  QWidget* window = HostWidgetOf(top->Handle());
  ASSERT_NE(window, nullptr) << "the dialog does not show";
  const TPoint screen = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(QPoint(screen.X, screen.Y)));
  JourneyWindow::pause();
}

TEST(OleJourney, PasteSpecialFromTheToolBarPutsThePictureChosenOnTheGridsObject) {
  JourneyWindow w(1, 480, 320);
  TQelOleContainer* ole = w.grid().InsertOleObject(1, 1, QStringLiteral("Ole1"), false);
  ASSERT_NE(ole, nullptr);
  // The application's tool bar runs the object's paste special.
  QToolBar* bar = w.window.addToolBar(QStringLiteral("Edit"));
  QAction* pasteSpecial = bar->addAction(QStringLiteral("Paste Special..."));
  QObject::connect(pasteSpecial, &QAction::triggered, [ole] { RunGuarded([ole] { ole->PasteSpecialDialog(); }); });
  JourneyWindow::settle();

  // Another program left some text and a picture on the clipboard.
  TBitmap picture;
  Clipboard()->Open();
  Clipboard()->SetAsText(QStringLiteral("a caption"));
  Clipboard()->Assign(SolidBitmap(picture, clBlue, 60, 40));
  Clipboard()->Close();

  std::vector<QString> offered;
  ModalFormService().Handler = [&](TCustomForm* shown) {
    auto* dialog = dynamic_cast<TfrmPasteSpecial*>(shown);
    ASSERT_NE(dialog, nullptr);
    for (TRadioButton* form : dialog->rbForms()) offered.push_back(form->Caption());
    ClickInDialog(dialog->rbForms().back());
    ClickInDialog(dialog->btnOK());
  };
  QTest::mouseClick(bar->widgetForAction(pasteSpecial), Qt::LeftButton);
  JourneyWindow::pause();
  ModalFormService().Reset();

  EXPECT_EQ(offered, std::vector<QString>{QStringLiteral("Picture (static object)")});
  ASSERT_TRUE(ole->HasObject());
  EXPECT_EQ(ole->Object().ClassId(), CLSID_StaticDib);
  // The picture shows where the object stands on the grid.
  const QPoint corner = w.hostPoint(TPoint{ole->Left(), ole->Top()});
  const QRect area(corner, QSize(ole->Width(), ole->Height()));
  EXPECT_GT(CountColor(w.shot(), area, QColor(0, 0, 255)), 50 * 30);
}

TEST(OleJourney, ALinkedPictureShowsItsFileAndOpensItOnADoubleClick) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plan.bmp"));
  const auto paint = [&](const QColor& Color) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Color);
    ASSERT_TRUE(image.save(path, "BMP"));
  };
  paint(QColor(0, 0, 255));
  JourneyWindow w(1, 480, 320);
  TQelOleContainer* ole = w.grid().InsertOleObject(1, 1, QStringLiteral("Plan"), false);
  ASSERT_NE(ole, nullptr);
  ole->CreateLinkToFile(path, false);
  JourneyWindow::pause();
  ole->Repaint();
  const QPoint corner = w.hostPoint(TPoint{ole->Left(), ole->Top()});
  const QRect area(corner, QSize(ole->Width(), ole->Height()));
  EXPECT_GT(CountColor(w.shot(), area, QColor(0, 0, 255)), 50 * 30);

  // A double click asks, then opens the file itself.
  std::vector<QString> opened;
  LinkService().Opener = [&](const QUrl& Url) {
    opened.push_back(Url.toLocalFile());
    return true;
  };
  MessageBoxService().ScriptAnswers({IDYES});
  w.doubleClick(area.center());
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("plan.bmp")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QFileInfo(path).canonicalFilePath());
  LinkService().Reset();
  MessageBoxService().Reset();
}

// What the window shows of an object of the grid once the application is idle again.
int ShownOn(JourneyWindow& W, TControl* Object, const QColor& Color) {
  WindowSystem().Pump();
  const QPoint corner = W.hostPoint(TPoint{Object->Left(), Object->Top()});
  return CountColor(W.shot(), QRect(corner, QSize(Object->Width(), Object->Height())), Color);
}

// Runs the program until the window shows Color on the object, for 10 seconds at most.
bool ComesToShow(JourneyWindow& W, TControl* Object, const QColor& Color) {
  QElapsedTimer clock;
  clock.start();
  while (ShownOn(W, Object, Color) < 50 * 30) {
    if (clock.elapsed() > 10000) return false;
    QTest::qWait(20);
  }
  return true;
}

// A tool bar button of the window, clicked where it shows.
QAction* AddTool(JourneyWindow& W, QToolBar* Bar, const QString& Caption, std::function<void()> Run) {
  QAction* action = Bar->addAction(Caption);
  QObject::connect(action, &QAction::triggered, [Run = std::move(Run)] { RunGuarded(Run); });
  W.window.show();
  return action;
}
void ClickTool(QToolBar* Bar, QAction* Action) {
  QWidget* button = Bar->widgetForAction(Action);
  screen::Click(button->mapToGlobal(button->rect().center()));
  JourneyWindow::pause();
}

// A double click on an empty object of the grid brings the insert-object dialog: the file typed,
// the link box checked with the mouse and Enter make a link that shows the file and follows it;
// without the box, an embedded copy.
TEST(OleJourney, TheInsertObjectDialogLinksToTheFileTypedOrEmbedsACopy) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plan.bmp"));
  PaintFile(path, QColor(0, 0, 255));
  JourneyWindow w(1, 480, 320);
  TQelOleContainer* linked = w.grid().InsertOleObject(1, 1, QStringLiteral("Linked"), false);
  TQelOleContainer* copied = w.grid().InsertOleObject(1, 4, QStringLiteral("Copied"), false);
  ASSERT_NE(linked, nullptr);
  ASSERT_NE(copied, nullptr);
  JourneyWindow::settle();
  bool link = true;
  int shown = 0;
  ModalFormService().Handler = [&](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<TfrmInsertObject*>(Shown);
    ASSERT_NE(dialog, nullptr);
    ++shown;
    TypeInto(*dialog, dialog->edtFile(), path);
    if (link) ClickMiddle(*dialog, dialog->chkLink());
    EXPECT_EQ(dialog->chkLink()->Checked(), link);
    screen::Key(Qt::Key_Return);
  };
  const auto middle = [&](TControl* Object) {
    return w.hostPoint(TPoint{Object->Left() + Object->Width() / 2, Object->Top() + Object->Height() / 2});
  };
  w.doubleClick(middle(linked));
  link = false;
  w.doubleClick(middle(copied));
  ModalFormService().Reset();
  EXPECT_EQ(shown, 2);

  ASSERT_TRUE(linked->Linked());
  EXPECT_EQ(linked->SourceDoc(), QFileInfo(path).absoluteFilePath());
  ASSERT_TRUE(copied->HasObject());
  EXPECT_FALSE(copied->Linked());
  EXPECT_TRUE(copied->Object().IsPackage());
  EXPECT_TRUE(ComesToShow(w, linked, QColor(0, 0, 255)));
  // The file changes: the link shows it as it is now.
  PaintFile(path, QColor(255, 0, 0));
  EXPECT_TRUE(ComesToShow(w, linked, QColor(255, 0, 0)));
}

// A file manager put a file on the clipboard: paste special offers to link to it, and the link
// shows the file.
TEST(OleJourney, PasteSpecialLinksToTheFileOnTheClipboard) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("site.bmp"));
  PaintFile(path, QColor(0, 0, 255));
  JourneyWindow w(1, 480, 320);
  TQelOleContainer* ole = w.grid().InsertOleObject(1, 1, QStringLiteral("Site"), false);
  ASSERT_NE(ole, nullptr);
  QToolBar* bar = w.window.addToolBar(QStringLiteral("Edit"));
  QAction* pasteSpecial = AddTool(w, bar, QStringLiteral("Paste Special..."), [ole] { ole->PasteSpecialDialog(); });
  JourneyWindow::settle();
  Clipboard()->SetFiles({path});

  QStringList offered;
  ModalFormService().Handler = [&](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<TfrmPasteSpecial*>(Shown);
    ASSERT_NE(dialog, nullptr);
    for (TRadioButton* form : dialog->rbForms()) offered << form->Caption();
    ASSERT_EQ(dialog->rbForms().size(), 2u);
    ClickMiddle(*dialog, dialog->rbForms()[1]);
    ClickMiddle(*dialog, dialog->btnOK());
  };
  ClickTool(bar, pasteSpecial);
  ModalFormService().Reset();

  EXPECT_EQ(offered, (QStringList{QStringLiteral("Package: site.bmp"), QStringLiteral("Link Source: site.bmp")}));
  ASSERT_TRUE(ole->Linked());
  EXPECT_EQ(ole->SourceDoc(), QFileInfo(path).absoluteFilePath());
  EXPECT_TRUE(ComesToShow(w, ole, QColor(0, 0, 255)));
}

// The object's properties from the tool bar: the link page of a linked picture, each of its
// buttons worked with the mouse and the keyboard.
TEST(OleJourney, TheLinkPageOfALinkedPictureWorksEachOfItsButtons) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plan.bmp"));
  const QString green = folder.filePath(QStringLiteral("green.bmp"));
  PaintFile(path, QColor(0, 0, 255));
  PaintFile(green, QColor(0, 255, 0));
  JourneyWindow w(1, 480, 320);
  TQelOleContainer* ole = w.grid().InsertOleObject(1, 1, QStringLiteral("Plan"), false);
  ASSERT_NE(ole, nullptr);
  ole->CreateLinkToFile(path, false);
  QToolBar* bar = w.window.addToolBar(QStringLiteral("Object"));
  QAction* properties = AddTool(w, bar, QStringLiteral("Object Properties..."), [ole] { ole->ObjectPropertiesDialog(); });
  JourneyWindow::settle();
  ASSERT_TRUE(ComesToShow(w, ole, QColor(0, 0, 255)));
  OpenedFiles opened;
  MessageBoxService().Reset();
  const auto work = [&](const std::function<void(TfrmObjectProperties&)>& Act) {
    WorkDialogs<TfrmObjectProperties>([&](TfrmObjectProperties& Dialog) {
      ASSERT_NE(Dialog.grpLink(), nullptr);
      Act(Dialog);
    });
    ClickTool(bar, properties);
    ModalFormService().Reset();
  };

  // A source that is not there is refused in the link box; Change Source then links to the
  // green picture.
  work([&](TfrmObjectProperties& d) {
    EXPECT_EQ(d.edtSource()->Text(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(d.rbAutomatic()->Checked());
    TypeInto(d, d.edtSource(), folder.filePath(QStringLiteral("no such plan.bmp")));
    ClickMiddle(d, d.btnOK());
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, SInvalidLinkSource);
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, SLinkProperties);
    EXPECT_EQ(MessageBoxService().Log()[0].Flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(d.Visible());
    TDialogAnswer chosen;
    chosen.Ok = true;
    chosen.Buffer = green;
    CommonDialogService().ScriptAnswers({chosen});
    ClickMiddle(d, d.btnChangeSource());
    EXPECT_EQ(d.edtSource()->Text(), green);
    ClickMiddle(d, d.btnOK());
  });
  EXPECT_EQ(ole->SourceDoc(), QFileInfo(green).absoluteFilePath());
  EXPECT_TRUE(ComesToShow(w, ole, QColor(0, 255, 0)));

  // Manual updating: the file's change is not shown...
  work([&](TfrmObjectProperties& d) {
    ClickMiddle(d, d.rbManual());
    ClickMiddle(d, d.btnOK());
  });
  PaintFile(green, QColor(255, 0, 0));
  QTest::qWait(700);
  EXPECT_GT(ShownOn(w, ole, QColor(0, 255, 0)), 50 * 30);
  EXPECT_EQ(ShownOn(w, ole, QColor(255, 0, 0)), 0);

  // ...until Update Now. Break Link is refused; Open Source asks and opens the file; Escape
  // leaves the dialog.
  MessageBoxService().Reset();
  work([](TfrmObjectProperties& d) { WorkTheLinkPagesButtons(d, QStringLiteral("green.bmp")); });
  EXPECT_TRUE(ComesToShow(w, ole, QColor(255, 0, 0)));
  EXPECT_EQ(opened.paths, std::vector<QString>{QFileInfo(green).canonicalFilePath()});
  EXPECT_TRUE(ole->Linked());
  EXPECT_EQ(ole->Object().LinkUpdateOptions(), OLEUPDATE_ONCALL);
  MessageBoxService().Reset();
}

// A picture object copied from a grid's OLE container with the application's Copy pastes into
// a memo beside the grid through paste special, as the embedded object it is.
TEST(OleJourney, AnObjectCopiedFromTheGridPastesIntoAMemoAsAnEmbeddedObject) {
  JourneyWindow w(1, 480, 320);
  auto* memoHost = new TQelHostWidget;
  auto* memo = new TQelRichEdit(nullptr);  // the host frees it
  memoHost->SetControl(memo);
  memoHost->setFixedSize(300, 320);
  w.window.centralWidget()->layout()->addWidget(memoHost);
  TQelOleContainer* ole = w.grid().InsertOleObject(1, 1, QStringLiteral("Ole1"), false);
  ASSERT_NE(ole, nullptr);
  TBitmap picture;
  const TNewDataObject data(std::shared_ptr<TOleObject>(TOleObject::StaticPicture(*SolidBitmap(picture, clBlue, 60, 40))));
  ole->CreateObjectFromInfo(CreateInfoFor(ctFromData, false, {}, &data));
  QToolBar* bar = w.window.addToolBar(QStringLiteral("Edit"));
  QAction* copy = AddTool(w, bar, QStringLiteral("Copy Object"), [ole] { ole->Copy(); });
  QAction* pasteSpecial = AddTool(w, bar, QStringLiteral("Paste Special..."), [memo] { memo->PasteSpecialDialog(); });
  JourneyWindow::settle();
  const auto memoShows = [&](const QColor& Color) {
    const QImage shot = memoHost->grab().toImage();
    return CountColor(shot, shot.rect(), Color);
  };
  ASSERT_EQ(memoShows(QColor(0, 0, 255)), 0);

  ClickTool(bar, copy);
  screen::TypeAt(screen::PointOf(memo, {20, 5}), "from the grid: ");
  QStringList offered;
  ModalFormService().Handler = [&](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<TfrmPasteSpecial*>(Shown);
    ASSERT_NE(dialog, nullptr);
    for (TRadioButton* form : dialog->rbForms()) offered << form->Caption();
    ClickMiddle(*dialog, dialog->rbForms()[0]);
    ClickMiddle(*dialog, dialog->btnOK());
  };
  ClickTool(bar, pasteSpecial);
  ModalFormService().Reset();
  EXPECT_EQ(offered, QStringList{QStringLiteral("Embedded object: %1").arg(ole->Object().UserType())});
  EXPECT_EQ(memo->Text(), QStringLiteral("from the grid: \uFFFC"));
  EXPECT_TRUE(memo->SelectedObject().startsWith("{\\object\\objemb"));
  JourneyWindow::settle();
  EXPECT_GT(memoShows(QColor(0, 0, 255)), 50 * 30);
}

// A table of two records whose BLOB holds a picture: blue, then green.
struct Pictures {
  Pictures() {
    connection.SetDatabaseName(folder.filePath(QStringLiteral("pics.sqlite")));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE pics (id INTEGER PRIMARY KEY, name TEXT, data BLOB)"));
    table.SetSQLConnection(&connection);
    table.SetCommandText(QStringLiteral("pics"));
    table.Open();
    Add(QStringLiteral("blue"), clBlue);
    Add(QStringLiteral("green"), RGB(0, 160, 0));
    source.SetDataSet(&table);
  }
  void Add(const QString& Name, TColor Color) {
    TBitmap bitmap;
    TMemoryStream bytes;
    SolidBitmap(bitmap, Color, 120, 80)->SaveToStream(&bytes);
    table.Append();
    table.FieldByName(QStringLiteral("name"))->SetAsString(Name);
    static_cast<TBlobField*>(table.FieldByName(QStringLiteral("data")))->SetAsBytes(bytes.ToByteArray());
    table.Post();
  }
  QTemporaryDir folder;
  TSqlConnection connection{nullptr};
  TSqlDataSet table{nullptr};
  TDataSource source{nullptr};
};

// Drags a dock by its title bar to a point of the screen, in steps, as a person's hand does.
void DragTitleBar(QDockWidget* Dock, QPoint To) {
  QWidget* title = Dock->titleBarWidget();
  const QPoint grip = title->mapTo(Dock, QPoint(12, title->height() / 2));
  const QPoint from = Dock->mapToGlobal(grip);
  QTest::mousePress(Dock, Qt::LeftButton, Qt::NoModifier, grip);
  for (int i = 1; i <= 8; ++i) {
    const QPoint global = from + (To - from) * i / 8;
    const QPoint local = Dock->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Dock, &move);
    JourneyWindow::settle();
  }
  QTest::mouseRelease(Dock, Qt::LeftButton, Qt::NoModifier, Dock->mapFromGlobal(To));
  QTest::qWait(400);  // the main window makes room for the dock, animated
  JourneyWindow::settle();
}

TEST(OleJourney, TheBlobViewerOfABoundGridDocksInTheMainWindowAndFloatsAgain) {
  Pictures pictures;
  JourneyWindow w(1, 480, 320);
  w.window.resize(900, 500);
  TQelGrid& grid = w.grid();
  grid.SetCols(2);
  grid.Columns(0)->SetFieldName(QStringLiteral("name"));
  grid.Columns(1)->SetFieldName(QStringLiteral("data"));
  grid.SetDataSource(&pictures.source);
  grid.SetAutoShowBlobField(true);
  JourneyWindow::settle();

  // The picture of the first record: the viewer comes up, floating in a dock of the window.
  w.clickCell(0, 1);
  TfrmViewBlob* viewer = ViewBlobForm();
  ASSERT_NE(viewer, nullptr);
  std::vector<bool> docked;
  int starts = 0;
  viewer->OnStartDock = [&](TObject*, TDragDockObject*&) { ++starts; };
  viewer->OnEndDock = [&](TObject*, TObject* Target, int, int) { docked.push_back(Target == &grid); };
  auto* dock = w.window.findChild<QDockWidget*>();
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(dock->isFloating());
  EXPECT_TRUE(viewer->Floating());
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("data"));

  // Dragged by its title bar to the window's right edge, it docks there.
  DragTitleBar(dock, w.window.mapToGlobal(QPoint(w.window.width() - 10, w.window.height() / 2)));
  EXPECT_FALSE(dock->isFloating());
  EXPECT_EQ(w.window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_FALSE(viewer->Floating());
  EXPECT_EQ(docked, std::vector<bool>{true});
  EXPECT_EQ(starts, 1);
  // The window shows the grid and, beside it, the blue picture.
  const QImage window = w.window.grab().toImage();
  const QRect dockArea = dock->geometry();
  EXPECT_GT(CountColor(window, dockArea, QColor(0, 0, 255)), 100 * 60);
  EXPECT_FALSE(dockArea.intersects(w.host()->geometry().translated(w.host()->mapTo(&w.window, QPoint(0, 0)) -
                                                                    w.host()->pos())));

  // The next record's picture shows in the docked viewer.
  w.clickCell(1, 1);
  JourneyWindow::settle();
  EXPECT_GT(CountColor(w.window.grab().toImage(), dock->geometry(), QColor(0, 160, 0)), 100 * 60);

  // Dragged out of the window, it floats again.
  DragTitleBar(dock, w.window.mapToGlobal(QPoint(w.window.width() / 2, w.window.height() + 200)));
  EXPECT_TRUE(dock->isFloating());
  EXPECT_TRUE(viewer->Floating());
  EXPECT_EQ(docked, (std::vector<bool>{true, false}));
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(viewer->Visible());

  // Its close button hides the viewer; the next BLOB cell brings it back.
  auto buttons = dock->titleBarWidget()->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  QTest::mouseClick(buttons.back(), Qt::LeftButton);
  JourneyWindow::pause();
  EXPECT_FALSE(viewer->Visible());
  EXPECT_FALSE(dock->isVisible());
  w.clickCell(0, 1);
  EXPECT_TRUE(viewer->Visible());
  EXPECT_TRUE(dock->isVisible());
  delete ViewBlobForm();
  EXPECT_EQ(w.window.findChild<QDockWidget*>(), nullptr);
}

}  // namespace
}  // namespace qel::journeys
