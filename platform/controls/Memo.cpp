// TCustomMemo: the multi-line edit and its lines.
#include "platform/controls/StdCtrls.h"

namespace qel {

// The memo's text seen as lines; it keeps nothing of its own.
class TCustomMemo::TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* Memo) : memo_(Memo) {}

  // Splits the whole text again on each call, as the other line methods do, so a loop over many
  // lines is costly.
  int Count() const override { return int(Split().size()); }
  void Insert(int Index, const QString& S) override {
    QStringList lines = Split();
    // An Index equal to the line count is allowed and appends.
    if (Index != lines.size()) CheckIndex(Index);
    lines.insert(Index, S);
    Join(lines);
  }
  void Delete(int Index) override {
    QStringList lines = Split();
    CheckIndex(Index);
    lines.removeAt(Index);
    Join(lines);
  }
  void Clear() override { memo_->SetText(QString()); }
  void SetText(const QString& Value) override { memo_->SetText(Value); }

 protected:
  QString Get(int Index) const override {
    CheckIndex(Index);
    return Split().at(Index);
  }
  void Put(int Index, const QString& S) override {
    QStringList lines = Split();
    CheckIndex(Index);
    lines[Index] = S;
    Join(lines);
  }

 private:
  // The lines as TStrings reads a text: breaks at CR LF, CR or LF, none after a final break.
  QStringList Split() const {
    TStringList lines;
    lines.SetText(memo_->Text());
    return lines.ToStringList();
  }
  // Rewrites the whole text, so changing one line also evens out the breaks: "a\nb\n" comes back
  // with CR LF between the lines and no break after b.
  void Join(const QStringList& Lines) { memo_->SetText(Lines.join(QStringLiteral("\r\n"))); }
  TCustomMemo* memo_;
};

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::Lines() const { return lines_.get(); }

// Copies the lines in and keeps lines_ itself, so a pointer from Lines() stays good.
void TCustomMemo::SetLines(const TStrings* Value) { lines_->Assign(Value); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  // Both tables are indexed by the property's enum value, so their order must match TAlignment and
  // TScrollStyle.
  static constexpr DWORD Alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static constexpr DWORD Bars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  TCustomEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE | Alignments[alignment_] | Bars[scrollBars_];
  // A multi-line edit wraps only without this style, so it is removed after the inherited call has
  // had its chance to set it.
  if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
}

void TCustomMemo::SetWordWrap(bool Value) {
  // The wrap style is read only in CreateParams, so a change needs a new window; an equal value
  // returns early to spare that.
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  RecreateWnd();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  RecreateWnd();
}

}  // namespace qel
