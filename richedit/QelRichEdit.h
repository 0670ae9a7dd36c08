#pragma once
// TQelRichEdit: the stand-alone rich text memo. It adds to the platform's rich edit the
// attribute views of every character and paragraph property (sizes and indents in points, kept
// as twips), undo and redo with their names, the modified flag, links, protected text, find and
// replace with the find dialog, the built-in context menu and files chosen by extension.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "graphics/ObjectDialogs.h"
#include "platform/richtext/RichEdit.h"
#include "platform/services/FileWatch.h"
#include "platform/windows/Menus.h"

namespace qel {

class TOleObject;
class TQelCustomRichEdit;
struct TTextLink;
class TQelFindDialog;
class TQelOpenDialog;
class TQelSaveDialog;
class TTimer;

// atDefaultText, atSelected, atWord (the selection, else the word at the caret).
using TQelAttributeType = TAttributeType;

enum TQelConsistentAttribute {
  caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected,
  caOffset, caHidden, caLink, caBackColor, caDisabled, caWeight, caSubscript, caRevAuthor,
};
using TQelConsistentAttributes = TSmallSet<TQelConsistentAttribute>;

// ssNone is the scroll-bar style's name too: write TSubscriptStyle::ssNone.
enum class TSubscriptStyle { ssNone, ssSubscript, ssSuperscript };
constexpr TSubscriptStyle ssSubscript = TSubscriptStyle::ssSubscript;
constexpr TSubscriptStyle ssSuperscript = TSubscriptStyle::ssSuperscript;

enum TUnderlineType { utNone, utSolid, utWord, utDouble, utDotted, utWave };
enum TQelNumbering {
  nsNone, nsBullet, nsArabicNumbers, nsLoCaseLetter, nsUpCaseLetter, nsLoCaseRoman, nsUpCaseRoman,
};
enum TQelNumberingStyle { nsParenthesis, nsPeriod, nsEnclosed, nsSimple };
enum TParaAlignment { paLeftJustify, paRightJustify, paCenter, paJustify };
enum TLineSpacingRule { lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple };
enum TParaTableStyle { tsNone, tsTableRow, tsTableCellEnd, tsTableCell };

enum TRichStreamFormat { sfDefault, sfRichText, sfPlainText };
enum TRichSearchTypeItem { stWholeWord, stMatchCase, stBackward, stSetSelection };
using TRichSearchTypes = TSmallSet<TRichSearchTypeItem>;
enum TUndoName { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };
// What a selection holds: text, an object, more than one character, more than one object.
enum TRichSelectionItem { stText, stObject, stMultiChar, stMultiObject };
using TRichSelection = TSmallSet<TRichSelectionItem>;
// Input-method options, kept for the desktop's input methods.
enum TRichLangOption { rlAutoKeyboard, rlAutoFont, rlImeCancelComplete, rlImeAlwaysSendNotify };
using TRichLangOptions = TSmallSet<TRichLangOption>;

// The character format of the control's default text, of the selection or of the word at the
// caret. Sizes and offsets are points; a colour of clWindowText (or clDefault) is the automatic
// colour, clWindow the automatic back colour.
class TQelTextAttributes : public TTextAttributes {
 public:
  TQelTextAttributes(TQelCustomRichEdit& owner, TQelAttributeType type);

  TColor BackColor() const;
  void SetBackColor(TColor value);
  int Offset() const;  // points above the base line, negative below
  void SetOffset(int value);
  bool Protected() const { return Effect(CFE_PROTECTED); }
  void SetProtected(bool value) { SetEffect(CFE_PROTECTED, value); }
  bool Link() const { return Effect(CFE_LINK); }
  void SetLink(bool value) { SetEffect(CFE_LINK, value); }
  bool Hidden() const { return Effect(CFE_HIDDEN); }
  void SetHidden(bool value) { SetEffect(CFE_HIDDEN, value); }
  bool Disabled() const { return Effect(CFE_DISABLED); }
  void SetDisabled(bool value) { SetEffect(CFE_DISABLED, value); }
  TUnderlineType UnderlineType() const;
  void SetUnderlineType(TUnderlineType value);
  TSubscriptStyle SubscriptStyle() const;
  void SetSubscriptStyle(TSubscriptStyle value);
  int RevAuthorIndex() const { return Get().bRevAuthor; }
  void SetRevAuthorIndex(int value);
  // What is the same over all of the range; empty for the default text.
  TQelConsistentAttributes ConsistentAttributes() const;

 private:
  bool Effect(DWORD effect) const { return Get().dwEffects & effect; }
  void SetEffect(DWORD effect, bool on);
};

// The paragraph format of the selected paragraphs (of the first one when read). Indents,
// spacings and tabs are points.
class TQelParaAttributes : public TParaAttributes {
 public:
  explicit TQelParaAttributes(TQelCustomRichEdit& owner);

  TParaAlignment Alignment() const;
  void SetAlignment(TParaAlignment value);
  // Numbering other than nsNone raises a left indent below 10 points to 10; nsNone sets it
  // to 0.
  TQelNumbering Numbering() const;
  void SetNumbering(TQelNumbering value);
  TQelNumberingStyle NumberingStyle() const;
  void SetNumberingStyle(TQelNumberingStyle value);
  int NumberingTab() const { return Get().wNumberingTab / 20; }
  void SetNumberingTab(int value);
  int SpaceBefore() const { return Get().dySpaceBefore / 20; }
  void SetSpaceBefore(int value);
  int SpaceAfter() const { return Get().dySpaceAfter / 20; }
  void SetSpaceAfter(int value);
  // Points for the "specified" rules, twentieths of a line for lsMultiple.
  int LineSpacing() const { return Get().dyLineSpacing / 20; }
  void SetLineSpacing(int value);
  TLineSpacingRule LineSpacingRule() const { return TLineSpacingRule(Get().bLineSpacingRule); }
  void SetLineSpacingRule(TLineSpacingRule value);
  int HeadingStyle() const { return Get().sStyle; }
  void SetHeadingStyle(int value);
  TParaTableStyle TableStyle() const;
  void SetTableStyle(TParaTableStyle value);

 private:
  void SetOne(DWORD mask, const std::function<void(PARAFORMAT2&)>& fill);
};

class TPopupRichMenu : public TPopupMenu {
 public:
  explicit TPopupRichMenu(TComponent* AOwner);
  // The menu's items in their order: undo, cut, copy, paste, delete, select all, superscript,
  // subscript, load, save, insert object (tags 0 to 10), with separators between groups.
  TMenuItem* Item(int Tag) const;
  // Enables the items for the bound control's state; done before every popup.
  void Init();
  void SetRichEdit(TQelCustomRichEdit* Value) { richEdit_ = Value; }

 private:
  void ItemClick(int Tag);
  TQelCustomRichEdit* richEdit_ = nullptr;
  TQelOpenDialog* openDialog_;
  TQelSaveDialog* saveDialog_;
};

using TRichEditProtectChange = std::function<void(TObject* Sender, int StartPos, int EndPos, bool& AllowChange)>;
using TRichEditProtectChangeEx =
    std::function<void(TObject* Sender, const TMessage& Message, int StartPos, int EndPos, bool& AllowChange)>;
using TRichEditURLClickEvent = std::function<void(TObject* Sender, const QString& URLText, TMouseButton Button)>;
using TRichEditFindErrorEvent = std::function<void(TObject* Sender, const QString& FindText)>;
using TRichEditFindCloseEvent = std::function<void(TObject* Sender, TQelFindDialog* Dialog)>;
using TRichEditResizeEvent = std::function<void(TObject* Sender, const TRect& Rect)>;
using TRichEditSaveClipboard =
    std::function<void(TObject* Sender, int NumObjects, int NumChars, bool& SaveClipboard)>;

class TQelCustomRichEdit : public TCustomRichEdit {
 public:
  explicit TQelCustomRichEdit(TComponent* AOwner);
  ~TQelCustomRichEdit() override;

  TQelTextAttributes* DefAttributes() { return defAttributes_.get(); }
  TQelTextAttributes* SelAttributes() { return selAttributes_.get(); }
  TQelTextAttributes* WordAttributes() { return wordAttributes_.get(); }
  TQelParaAttributes* Paragraph() { return paragraph_.get(); }
  TPopupRichMenu* RichMenu() { return richMenu_; }

  // The selection's first position and the one after it.
  CHARRANGE GetSelection() {
    CHARRANGE range;
    Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
  }
  // Selects StartPos .. EndPos (an EndPos of -1: to the end) and, with ScrollCaret, scrolls the
  // least that shows the caret, which stands at EndPos.
  void SetSelection(int StartPos, int EndPos, bool ScrollCaret);

  // Lines here are the lines as laid out in the window.
  int LineFromChar(int CharIndex) { return int(Perform(EM_EXLINEFROMCHAR, 0, CharIndex)); }
  // The first position of a line, -1 beyond the last line; -1 for the caret's line.
  int GetLineIndex(int LineNo) { return int(Perform(EM_LINEINDEX, WPARAM(LineNo), 0)); }
  // The length of the line holding CharIndex, without its paragraph end.
  int GetLineLength(int CharIndex) { return int(Perform(EM_LINELENGTH, WPARAM(CharIndex), 0)); }
  // The word at the caret (or ending at it), without blanks around it.
  QString WordAtCursor();
  TRichSelection SelectionType() { return TRichSelection::FromBits(std::uint32_t(Perform(EM_SELECTIONTYPE, 0, 0))); }
  // Copies the selected text into Buffer, at most BufSize - 1 characters and a closing NUL, and
  // answers the number of characters copied.
  int GetSelTextBuf(QChar* Buffer, int BufSize);
  // Where a character starts, in client coordinates.
  TPoint GetCharPos(int CharIndex);

  // 0 lets the text grow to 16777215 characters.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  int UndoLimit() const { return TCustomRichEdit::UndoLimit(); }
  void SetUndoLimit(int Value) { Perform(EM_SETUNDOLIMIT, WPARAM(std::max(Value, 0)), 0); }
  TUndoName UndoName() const { return TUndoName(TCustomRichEdit::UndoName()); }
  TUndoName RedoName() const { return TUndoName(TCustomRichEdit::RedoName()); }
  bool CanPaste() { return Perform(EM_CANPASTE, 0, 0) != 0; }
  // sfPlainText and sfRichText fix the form of streams; sfDefault follows PlainText.
  TRichStreamFormat StreamFormat() const;
  void SetStreamFormat(TRichStreamFormat Value);
  TRichStreamModes StreamMode() { return Lines()->Mode(); }
  void SetStreamMode(TRichStreamModes Value) { Lines()->SetMode(Value); }

  // A drag that leaves the word it began in selects whole words.
  bool WordSelection() const { return wordSelection_; }
  void SetWordSelection(bool Value);
  // A strip left of the text where a click selects the line beside it.
  bool SelectionBar() const { return selectionBar_; }
  void SetSelectionBar(bool Value);
  TRichLangOptions LangOptions() {
    return TRichLangOptions::FromBits(std::uint32_t(Perform(EM_GETLANGOPTIONS, 0, 0)));
  }
  void SetLangOptions(TRichLangOptions Value) { Perform(EM_SETLANGOPTIONS, 0, LPARAM(Value.Bits())); }
  // The title objects are shown under; the application's title when empty.
  QString Title() const { return title_; }
  void SetTitle(const QString& Value) { title_ = Value; }
  // Whether objects may be inserted; changing it re-creates the window.
  bool AllowObjects() const { return allowObjects_; }
  void SetAllowObjects(bool Value);
  // No object server can draw into the text here, so an object activated by its verb opens in
  // the desktop's application whatever this says; kept for the forms that set it.
  bool AllowInPlace() const { return allowInPlace_; }
  void SetAllowInPlace(bool Value) { allowInPlace_ = Value; }
  // With one object selected the context menu offers its verbs.
  bool AutoVerbMenu() const { return autoVerbMenu_; }
  void SetAutoVerbMenu(bool Value) { autoVerbMenu_ = Value; }

  // Searches StartPos .. StartPos + |Length| and answers the position found, or -1; with
  // stSetSelection a hit is selected.
  int FindText(const QString& SearchStr, int StartPos, int Length, TRichSearchTypes Options);
  // The modeless find and replace dialogs, searching from the selection.
  bool FindDialog(const QString& SearchStr);
  bool ReplaceDialog(const QString& SearchStr, const QString& ReplaceStr);
  // Repeats the last search of a dialog; true when something was found.
  bool FindNext();
  bool CanFindNext() const;

  // Prints the whole text as one job titled Caption on Printer(), page after page, within
  // PageRect (screen pixels of the page, from its top-left) or, while that is empty, on the
  // whole page. Raises EPrinter when no printer is installed; a job that fails is aborted.
  void Print(const QString& Caption);
  TRect PageRect() const { return pageRect_; }
  void SetPageRect(const TRect& Value) { pageRect_ = Value; }

  // The insert-object dialog the grid's containers use: a file, typed or chosen, embedded at
  // the selection as a packaged file shown as its icon or, with the link box checked, linked
  // (as an icon when asked); new objects of a class show, unavailable. False when cancelled or
  // objects are not allowed. A file that cannot be embedded or linked to is told in a message
  // box, and the dialog stays.
  bool InsertObjectDialog();
  // Embeds the file named by the program as the dialog does; a file that cannot be read raises
  // and changes nothing.
  void InsertObjectFromFile(const QString& FileName);
  // The paste special dialog lists, in this order, what the clipboard holds of: an embedded
  // object (copied from a grid's OLE container or from another memo; or its files, each as a
  // packaged object), a link source (to the one file it names or to the file of a copied linked
  // object), rich text, rich text without objects (a space in each one's place), plain text and
  // a picture; OK puts the form chosen in place of the selection, an object as its icon when
  // asked. False when the clipboard offers none of these, the control is read-only, or the
  // dialog was cancelled.
  bool PasteSpecialDialog();
  // The properties dialog of the one object selected: its type, size and label, whether it
  // shows as its icon or its content, and the icon and label it shows (Change Icon); OK puts
  // the object so shown in its place as one step. A linked object's dialog has the link page:
  // its source, changed by typing or Change Source (a source that is no file is refused in the
  // "Link Properties" box and the link stays), Automatic or Manual updating (a change marks the
  // control modified), Open Source, Update Now, and Break Link, which is refused. False when no
  // object is selected or the dialog was cancelled.
  bool ObjectPropertiesDialog();
  // Objects are activated by their one verb, open: a copy of the object goes to the desktop's
  // application for its kind (a program or a script raises EOleError and is not opened; any
  // other is opened once a message box agreed). While the object is open, a change of the copy
  // is embedded in the text in the object's place; an object deleted from the text is closed
  // without its changes. CloseObjects embeds the last state of every open object and closes it.
  // A linked object opens its file itself, as the grid's links do: the file its path leads to is
  // judged by its name and kind without reading it, named in the question, and opened once the
  // message box agreed; a link whose file is gone raises EOleError.
  //
  // A linked object shows its file: a picture file as its picture, any other as the desktop's
  // icon for its type with its name (or the icon when it is shown as one). A link that updates
  // automatically follows its file through the program's shared file watch; a manual one only
  // on Update Now. Links read with rich text or pasted show their files as they are now where
  // the files can be had; a link whose file is gone shows the picture it came with.
  void OpenSelectedObject();
  void CloseObjects();
  // The objects open now.
  int OpenObjectCount() const { return int(openObjects_.size()); }

  // With AutoVerbMenu and one embedded object selected, the object's menu, built afresh on each
  // call: its properties item and its verbs (the first the default), or, when PopupMenu has
  // items, PopupMenu with a separator, the properties item and a submenu of the verbs, named
  // after the object's type, added at its end. Otherwise PopupMenu.
  TPopupMenu* GetPopupMenu() override;

  TRichEditProtectChange OnProtectChange;
  TRichEditProtectChangeEx OnProtectChangeEx;
  TRichEditURLClickEvent OnURLClick;
  TRichEditFindErrorEvent OnTextNotFound;
  TRichEditFindCloseEvent OnCloseFindDialog;
  // The height all of the text needs, whenever it changes.
  TRichEditResizeEvent OnResizeRequest;
  // Asked when the control's window goes while the control lives (it leaves its parent, its
  // window is made anew) and its last copy is on the clipboard; false empties it. A control
  // being freed asks nothing and leaves the copy.
  TRichEditSaveClipboard OnSaveClipboard;

  // One object copied or cut goes to the clipboard also as an embedded object with its
  // descriptor ("Embedded Object", "Object Descriptor"), as the grid's containers copy theirs.
  void Dispatch(TMessage& Message) override;

 protected:
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void ObjectsArrived(const std::vector<QByteArray>& Groups, bool Whole) override;
  void DestroyWnd() override;
  virtual bool ProtectChange(const TMessage& Message, int StartPos, int EndPos);
  virtual void URLClick(const QString& URLText, TMouseButton Button);
  virtual void RequestSize(const TRect& Rect);
  bool WantsResizeRequests() const override { return bool(OnResizeRequest); }
  virtual bool SaveClipboard(int NumObjects, int NumChars);

 private:
  struct TOpenObject;
  class TLinkSite;
  void LinkNotify(const ENPROTECTED& Link);
  // Whether this control, or a parent of it, is being freed.
  bool BeingFreed() const;
  void AskToKeepClipboardCopy();
  // Embeds what changed in the copies of the open objects; drops those no longer in the text.
  void UpdateOpenObjects();
  // Runs a verb the user chose from the menu; a failure goes to the application's handler.
  void UserVerb();
  void PasteSpecial(TPasteKind Kind, bool Iconic);
  // Puts Object (of ClassName) in place of the selection, shown as Picture.
  void PutObject(const QString& ClassName, const TOleObject& Object, TBitmap& Picture);
  // Puts an object made by the common creation path in place of the selection: a link as a
  // link of the text, an embedded object as its icon (a package always) or its content.
  void PutCreated(const TOleObject& Object, bool Iconic);
  bool EmbeddedPropertiesDialog(const QByteArray& Group);
  bool LinkPropertiesDialog(const QByteArray& Group, const TTextLink& Link);
  // Puts the object selected on the clipboard as its data object, with what the message copies.
  bool CopySelectedObject(TMessage& Message);
  // A link's file; empty for one named relative to a document, as the memo knows no folder to
  // take it from.
  QString LinkedFile(const TTextLink& Link) const;
  void OpenLink(const TTextLink& Link);
  // Shows the link's file as it is now, where the file can be had, in the first object of Group
  // or in EveryObject of it: the link's new group, or Group when nothing changed.
  QByteArray ShowLinkNow(const QByteArray& Group, const TTextLink& Link, bool EveryObject);
  // Puts Link in Group's place, shown as Picture, else as its file now, else as before.
  QByteArray RewriteLink(const QByteArray& Group, const TTextLink& Link, TBitmap* Picture);
  // Watches the files of the links among Groups that follow their files.
  void FollowLinks(const std::vector<QByteArray>& Groups);
  // Told by a watch, from the event loop: nothing it raises goes further.
  void LinkedFileChanged(const QString& Path);
  TQelFindDialog* OpenFindDialog(bool Replace, const QString& SearchStr, const QString& ReplaceStr);
  bool FindFromDialog(TQelFindDialog* Dialog);
  void ReplaceFromDialog(TQelFindDialog* Dialog);

  std::unique_ptr<TQelTextAttributes> defAttributes_;
  std::unique_ptr<TQelTextAttributes> selAttributes_;
  std::unique_ptr<TQelTextAttributes> wordAttributes_;
  std::unique_ptr<TQelParaAttributes> paragraph_;
  TPopupRichMenu* richMenu_;
  TQelFindDialog* findDialog_ = nullptr;
  TQelFindDialog* replaceDialog_ = nullptr;
  TQelFindDialog* lastDialog_ = nullptr;
  TPopupMenu* verbMenu_ = nullptr;
  std::vector<std::unique_ptr<TOpenObject>> openObjects_;
  // The files of the text's links that follow them, by path; the links themselves are found
  // in the text when a file changes.
  std::map<QString, TFileWatch> linkWatches_;
  // Set while the control puts objects in itself: they show as they should already.
  bool placingObjects_ = false;
  TTimer* watch_ = nullptr;
  int maxLength_ = 0;
  TRect pageRect_;
  bool wordSelection_ = true;
  bool selectionBar_ = true;
  bool allowObjects_ = true;
  bool allowInPlace_ = true;
  bool autoVerbMenu_ = true;
  QString title_;
  CHARRANGE linkPress_{-1, -1};
  TMouseButton linkButton_ = mbLeft;
};

class TQelRichEdit : public TQelCustomRichEdit {
 public:
  using TQelCustomRichEdit::TQelCustomRichEdit;
};

}  // namespace qel
