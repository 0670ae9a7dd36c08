#pragma once
// The rich edit control: formatted text in a window, kept in a QTextDocument, read and written
// as rich text format through Lines, rendered into any canvas with EM_FORMATRANGE, and
// formatted through SelAttributes, DefAttributes, Paragraph or the format messages.
//
// Positions count characters as rich edit windows do: a paragraph end is one character.
// Lines are the paragraphs; EM_GETLINECOUNT counts the lines as laid out in the window.
// EM_GETSEL, EM_CHARFROMPOS and the formatting rectangle (EM_SETRECT, EM_SETRECTNP) take and
// answer what the edit control's do; every change of the content goes to the parent as
// WM_COMMAND with EN_CHANGE, and the clipboard messages and keys work on the selection.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Lists.h"
#include "platform/drawing/Graphics.h"
#include "platform/richtext/Conversion.h"
#include "platform/richtext/RichEditMessages.h"
#include "platform/richtext/RichRender.h"
#include "platform/windows/Controls.h"

class QImage;
class QTextBlock;
class QTextDocument;
class QTextCursor;
class QTextCharFormat;

namespace qel {

class TBitmap;
class TCustomRichEdit;
class TRichLineStarts;
class TRichUndoHistory;

// How streams of the lines go: the selection only, rich text without words of particular
// languages (the only rich text written here), without objects (a space in each one's place),
// plain text as UTF-16.
enum TRichStreamModeItem { smSelection, smPlainRtf, smNoObjects, smUnicode };
using TRichStreamModes = TSmallSet<TRichStreamModeItem>;

// atWord: the selection, or the word at the caret when nothing is selected.
enum TAttributeType { atSelected, atDefaultText, atWord };

// A view of the character format of the selection or of the control's default text; every
// read asks the window, every write sends one masked change.
class TTextAttributes : public TPersistent {
 public:
  TTextAttributes(TCustomRichEdit& owner, TAttributeType type) : owner_(owner), type_(type) {}

  QString Name() const;
  void SetName(const QString& value);
  int Size() const;  // points
  void SetSize(int value);
  int Height() const;  // pixels at 96 dpi
  void SetHeight(int value);
  TColor Color() const;  // clWindowText for the automatic colour
  void SetColor(TColor value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles value);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch value);

  // Takes a TFont or another TTextAttributes, all of it in one change.
  void Assign(const TPersistent* source) override;
  // Fills a TFont.
  void AssignTo(TPersistent* dest) const override;

 protected:
  CHARFORMAT2 Get() const;
  void Set(const CHARFORMAT2& format);
  TCustomRichEdit& Owner() const { return owner_; }
  TAttributeType Type() const { return type_; }

 private:
  TCustomRichEdit& owner_;
  TAttributeType type_;
};

// A view of the paragraph format of the selected paragraphs (the first one when read).
class TParaAttributes : public TPersistent {
 public:
  explicit TParaAttributes(TCustomRichEdit& owner) : owner_(owner) {}

  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  // In points: the first line's indent, the other lines' indent relative to it, the right one.
  int FirstIndent() const;
  void SetFirstIndent(int value);
  int LeftIndent() const;
  void SetLeftIndent(int value);
  int RightIndent() const;
  void SetRightIndent(int value);
  int TabCount() const;
  void SetTabCount(int value);
  // Tab stop positions in points; setting one beyond the count raises the count.
  int Tab(int index) const;
  void SetTab(int index, int value);

  void Assign(const TPersistent* source) override;

 protected:
  PARAFORMAT2 Get() const;
  void Set(const PARAFORMAT2& format);
  TCustomRichEdit& Owner() const { return owner_; }

 private:
  TCustomRichEdit& owner_;
};

// The paragraphs of a rich edit as strings; streams carry rich text (or plain text in the
// control's plain mode).
class TRichEditStrings : public TStrings {
 public:
  explicit TRichEditStrings(TCustomRichEdit& owner) : owner_(owner) {}

  int Count() const override;
  // Index Count appends a line; beyond that nothing happens, as no line is there to follow.
  void Insert(int Index, const QString& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void SetText(const QString& Value) override;
  // Another rich edit's lines are copied with their formatting.
  void Assign(const TPersistent* Source) override;

  // Reads from the stream's position to its end, as plain text when PlainForm says so (any
  // bytes, rich text as written), else as rich text; bytes that are no rich text are then read
  // again as plain text. Raises EOutOfResources for rich text the reader cannot take; the
  // content and the modified flag are then unchanged. A control in plain mode keeps only the
  // text of rich text read. Loading clears the undo history and the modified flag.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) const override;
  // Whether streams are plain text: unset follows the control's plain mode.
  std::optional<bool> PlainForm() const { return plainForm_; }
  void SetPlainForm(std::optional<bool> Value) { plainForm_ = Value; }
  // The conversion the bytes pass through; without one each stream gets a fresh conversion of
  // DefaultConverter's class.
  TConversion* Converter() const { return converter_.get(); }
  void SetConverter(std::unique_ptr<TConversion> Value) { converter_ = std::move(Value); }
  TRichStreamModes Mode() const { return mode_; }
  void SetMode(TRichStreamModes Value) { mode_ = Value; }
  TConversionClass DefaultConverter() const { return defaultConverter_; }
  void SetDefaultConverter(TConversionClass Value) { defaultConverter_ = Value; }
  // Files take the form and conversion their extension is registered with (RegisterConversionFormat);
  // a conversion created so stays with the lines. Saving replaces the file only when all of it
  // was written.
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName) const;

 protected:
  QString Get(int Index) const override;
  void Put(int Index, const QString& S) override;

 private:
  bool Plain() const;
  // Runs Action with the form and conversion of FileName's registered format.
  void WithFileFormat(const QString& FileName, const std::function<void()>& Action) const;
  TCustomRichEdit& owner_;
  mutable std::optional<bool> plainForm_;
  mutable std::unique_ptr<TConversion> converter_;
  TConversionClass defaultConverter_ = MakeConversion<TConversion>;
  TRichStreamModes mode_;
};

class TCustomRichEdit : public TCustomControl {
 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  // The content, for the platform's own users (rendering, conversions).
  QTextDocument& Document() { return *document_; }

  TRichEditStrings* Lines() { return lines_.get(); }
  void SetLines(const TStrings* Value) { lines_->Assign(Value); }
  TTextAttributes* SelAttributes() { return selAttributes_.get(); }
  void SetSelAttributes(const TTextAttributes* Value) { selAttributes_->Assign(Value); }
  TTextAttributes* DefAttributes() { return defAttributes_.get(); }
  void SetDefAttributes(const TTextAttributes* Value) { defAttributes_->Assign(Value); }
  TParaAttributes* Paragraph() { return paragraph_.get(); }

  // Plain mode: streams are plain text; switching it on keeps the text and drops all
  // formatting.
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  bool HideScrollBars() const { return hideScrollBars_; }
  void SetHideScrollBars(bool Value);
  // Whether the selection disappears while the control does not have the keyboard.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  // bsSingle frames the window (sunken with Ctl3D); changing it recreates the window.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  // Read-only: keys and pastes change nothing; the program still may.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  // The most characters the user may type; 0 for no limit. Text set by the program may be
  // longer.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value) { maxLength_ = Value; }

  // The text with CR LF between paragraphs; setting it gives plain text in DefAttributes.
  QString Text() const;
  void SetText(const QString& Value);
  int GetTextLen() const;
  void Clear();

  int SelStart() const;
  void SetSelStart(int Value);  // also empties the selection
  int SelLength() const;
  void SetSelLength(int Value);
  QString SelText() const;
  void SetSelText(const QString& Value);
  void SelectAll();
  // Where the caret stands, in client coordinates.
  TPoint CaretPos();
  // Where the character at Position starts, in client coordinates (EM_POSFROMCHAR).
  TPoint PosFromChar(int Position);

  // Inserts the clipboard's rich text, or else its text, in place of the selection.
  // EM_PASTESPECIAL pastes one form: rich text, text, or a picture as a picture in the text.
  void PasteFromClipboard();
  void CopyToClipboard() { Perform(WM_COPY, 0, 0); }
  void CutToClipboard() { Perform(WM_CUT, 0, 0); }
  void ClearSelection() { Perform(WM_CLEAR, 0, 0); }

  // Whether the content changed since it was loaded or the flag was last cleared. The content
  // and the flag outlive a re-creation of the window.
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }

  // Undo and redo work in steps: a run of typing is one step until the caret moves elsewhere
  // or StopGroupTyping; a deletion, cut, paste, replacement or format change is one more.
  // Loading or setting the whole text clears the steps.
  bool CanUndo() const;
  void Undo();
  bool CanRedo() const;
  void Redo();
  void ClearUndo();
  void StopGroupTyping();
  // What the next undo or redo takes back (UID_*).
  int UndoName() const;
  int RedoName() const;
  // The most steps undone; 0 keeps none. The oldest steps beyond the limit are dropped, and
  // the document keeps at most twice as many. Answers the limit kept.
  int SetUndoLimit(int Value);
  int UndoLimit() const { return undoLimit_; }

  // Whether text that looks like an address (http:, https:, ftp:, mailto:, www.) acts as a link.
  bool AutoURLDetect() const { return autoURLDetect_; }
  void SetAutoURLDetect(bool Value) { autoURLDetect_ = Value; }
  // The link at a position: a run of text with the link effect, or a detected address. Empty
  // (cpMin == cpMax) when there is none.
  CHARRANGE LinkAt(int Position) const;

  // The characters from Start to End (a paragraph end reads CR).
  QString GetTextRange(int Start, int End) const;

  // Puts an embedded object in place of the selection, shown as Picture: ClassName and
  // ObjectData are what rich text keeps of it. The object is selected afterwards. An object
  // too large for the rich text reader to keep raises EOleError and changes nothing.
  void InsertObject(const QString& ClassName, const QByteArray& ObjectData, TBitmap& Picture);
  // The same for an object given as its rich text group (which shows the picture it holds).
  void InsertObjectGroup(const QByteArray& Group);
  // The rich text group of the one object the selection holds; empty when it holds no object,
  // or more than the object.
  QByteArray SelectedObject() const;
  // Where the first object whose rich text group is Group stands; -1 when none has it.
  int FindObject(const QByteArray& Group) const;
  // Gives the first object whose rich text group is Group new data, shown as before, as one
  // undo step; the selection stays. Answers the object's group afterwards (Group still when
  // protection kept it), empty when no object has Group (it was deleted).
  QByteArray ReplaceObject(const QByteArray& Group, const QString& ClassName, const QByteArray& ObjectData);
  // The same with a new group, shown as the picture it holds, in the character format (font,
  // size, effects) the object it replaces had.
  QByteArray ReplaceObjectGroup(const QByteArray& Group, const QByteArray& NewGroup);
  // The rich text groups of the text's objects, in order.
  std::vector<QByteArray> ObjectGroups() const;
  // The picture the first object whose rich text group is Group shows; false when none has it.
  bool ObjectPicture(const QByteArray& Group, TBitmap& Picture) const;

  // Whether the clipboard still holds the last copy this control put there, with its counts
  // of objects and characters: what EN_SAVECLIPBOARD tells when the control goes.
  bool ClipboardHoldsCopy(int& Objects, int& Chars) const;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  virtual void Change();
  virtual void SelectionChange();
  // Whether the height all of the text needs is asked for (EN_REQUESTRESIZE has a listener):
  // the text is then laid out whole at once after every change.
  virtual bool WantsResizeRequests() const { return false; }
  // Told the rich text groups of the objects that came into the text: with Whole, read from a
  // stream in place of the whole text (told before the undo steps and the modified flag are
  // cleared; an empty list when the text holds none); else pasted or inserted, told once
  // they are in.
  virtual void ObjectsArrived(const std::vector<QByteArray>& /*Groups*/, bool /*Whole*/) {}

 private:
  friend class TRichEditStrings;
  friend class TTextAttributes;
  friend class TParaAttributes;

  // Content changes go through here: the change, then the window's layout and OnChange.
  // Action names the undo step the change makes.
  void Edit(const std::function<void()>& change, int Action = UID_UNKNOWN);
  // Makes a change of the content (an edit, an undo or a redo). A text just read, or laid out at
  // another width (a page's) and shown again, is laid out from its start only as far as
  // something asks; the document's layout, changed in part before it has reached the text's end,
  // would take the paragraphs it has not reached for laid out, with no height, and never lay
  // them out: it is finished before the change.
  void ChangeContent(const std::function<void()>& Change);
  // Whether the layout has reached the text's end: it goes from the start, so the last paragraph
  // is laid out last.
  bool LaidOutToEnd() const;
  void ContentChanged();
  void SetSelection(int Start, int End);
  // Replaces the selection unless it touches protected text the control refuses to change
  // (asked with CN_NOTIFY / EN_PROTECTED naming Msg); Action names the undo step.
  bool ReplaceSelection(const QString& Text, UINT Msg = EM_REPLACESEL, int Action = UID_UNKNOWN);
  bool AllowChange(UINT Msg, int Start, int End);
  // Pastes the clipboard's content in the form Format names; false when it gave nothing.
  bool PasteAs(TClipboardFormat Format);
  // Gives the caret the format text takes after a link, when it stands at a link's end.
  void LeaveLinkEnd();
  bool IsProtected(int Start, int End) const;
  void ResetHistory();
  int FindTextMessage(WPARAM Flags, FINDTEXTEX& Find) const;
  std::pair<int, int> FormatRangeOf(WPARAM Which) const;
  void NotifyLink(UINT Msg, int X, int Y);
  void LoadPlain(const QString& Text);
  QByteArray SaveContent(bool plain, TRichStreamModes mode = {}) const;
  // The picture the object at Position shows.
  QImage ShownPicture(int Position) const;
  // InsertObjectGroup, with the object in Run's character format when Run is given (else in the
  // format the reader gives it).
  void PutObjectGroup(const QByteArray& Group, const QTextCharFormat* Run);
  // Puts a document's content, pictures and all, in the selection's place as one undo step.
  void InsertDocument(const QTextDocument& Inserted, int Action);
  // The selection with its pictures, into an empty document.
  void CopySelection(QTextDocument& Into) const;
  int CharFromPoint(int X, int Y);
  // The paragraph shown at document height Y (pixels from the text's top), the first or the
  // last one above or below the text.
  QTextBlock BlockAtHeight(double Y) const;
  // The first position of every line as laid out in the window.
  const std::vector<int>& LineStarts();
  int LineFromChar(int Position);
  int FindWordBreak(WPARAM Code, int Position) const;
  // The formatting keys with Ctrl; false for any other key.
  bool FormatKey(WORD Key);
  int SelectionTypeOf() const;
  LRESULT SetOptions(WPARAM Operation, LPARAM Options);
  // The links of the paragraphs from From to To: runs with the link effect and, while
  // detection is on, the addresses in the text.
  std::vector<std::pair<int, int>> LinkRanges(int From, int To) const;
  // The runs of hidden text from From to To.
  std::vector<std::pair<int, int>> HiddenRanges(int From, int To) const;
  // Tells the control the height all of the text needs (EN_REQUESTRESIZE), as it does
  // whenever that height changes.
  void RequestResize(int Height);
  // Extends a selection made by dragging to whole words once it leaves the word it began in.
  std::pair<int, int> WordSelection(int Anchor, int Position) const;
  // Where the text is laid out: the formatting rectangle once one was set, else the client area.
  TRect TextArea() const;
  void NotifyParent(WORD Code);
  void ClipboardMessage(UINT Msg);
  void LayoutForWindow();
  // A text just read is laid out from its start only as far as it shows; the rest a moment
  // later (a timer), or at once when something needs all of it (scrolling, a resize request).
  void DeferLayout();
  void FinishLayout();
  // The height of the paragraphs laid out so far, stretched over all of the text in proportion.
  int EstimatedHeight() const;
  void UpdateScrollRange();
  void MeasureScrollRange();
  void SetScrollRange(int Height);
  // Scrolls the text to Position (document pixels from the top), as far as the range allows.
  void ScrollTo(int Position);
  // Scrolls the least that shows the caret's whole line (EM_SCROLLCARET).
  void ScrollCaret();
  // The scroll bar's actions (WM_VSCROLL): a line is the default font's line, a page the text
  // area less one line.
  void Scrolled(int Code);

  void GetCharFormat(WPARAM Which, CHARFORMAT2& Format) const;
  void SetCharFormat(WPARAM Which, const CHARFORMAT2& Format);
  void GetParaFormat(PARAFORMAT2& Format) const;
  void SetParaFormat(const PARAFORMAT2& Format);
  LRESULT FormatRangeMessage(WPARAM Render, LPARAM Range);

  std::unique_ptr<QTextDocument> document_;
  std::unique_ptr<QTextCursor> cursor_;
  std::unique_ptr<QTextCharFormat> defaultFormat_;
  std::unique_ptr<TRichEditStrings> lines_;
  std::unique_ptr<TTextAttributes> selAttributes_;
  std::unique_ptr<TTextAttributes> defAttributes_;
  std::unique_ptr<TParaAttributes> paragraph_;
  bool plainText_ = false;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  bool hideScrollBars_ = true;
  bool hideSelection_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool readOnly_ = false;
  int maxLength_ = 0;
  std::optional<TRect> formatRect_;  // set by EM_SETRECT
  bool updatingScroll_ = false;
  bool layoutDeferred_ = false;
  bool modified_ = false;
  bool autoURLDetect_ = true;
  int undoLimit_ = 100;
  LPARAM options_ = 0;    // ECO_*
  LPARAM langOptions_ = IMF_AUTOFONT;
  int requestedHeight_ = -1;
  int pressPosition_ = 0;  // where the left button went down
  bool swallowTab_ = false;  // the tab character of a Ctrl+I just taken
  QByteArray clipboardCopy_;  // the rich text of the last copy
  int clipboardObjects_ = 0;
  int clipboardChars_ = 0;
  std::unique_ptr<TRichUndoHistory> history_;
  std::unique_ptr<TRichLineStarts> lineStarts_;
};

class TRichEdit : public TCustomRichEdit {
 public:
  using TCustomRichEdit::TCustomRichEdit;
};

}  // namespace qel
