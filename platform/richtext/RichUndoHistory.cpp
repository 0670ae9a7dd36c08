#include "platform/richtext/RichUndoHistory.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

namespace qel {

namespace {

// What a person's cursor holds beyond the characters: where it stands, which end the selection
// grows from, the column kept for moving up and down, and the format typed next at a caret.
class TCaretKeeper {
 public:
  explicit TCaretKeeper(QTextCursor& Caret)
      : caret_(Caret), anchor_(Caret.anchor()), position_(Caret.position()),
        column_(Caret.verticalMovementX()), typing_(Caret.charFormat()) {}
  // Puts the cursor back in a document of the same text.
  void Restore() const {
    const int last = caret_.document()->characterCount() - 1;
    caret_.setPosition(std::clamp(anchor_, 0, last));
    caret_.setPosition(std::clamp(position_, 0, last), QTextCursor::KeepAnchor);
    caret_.setVerticalMovementX(column_);
    if (!caret_.hasSelection() && caret_.charFormat() != typing_) caret_.setCharFormat(typing_);
  }

 private:
  QTextCursor& caret_;
  int anchor_, position_, column_;
  QTextCharFormat typing_;
};

// After a step's undo or redo moved Cursor, puts it where the step as first made did: at Caret,
// or where it was Before.
void PlaceCaret(QTextCursor& Cursor, std::optional<int> Caret, const TCaretKeeper& Before) {
  if (!Caret) return;
  if (*Caret < 0) {
    Before.Restore();
    return;
  }
  QTextDocument* document = Cursor.document();
  Cursor = QTextCursor(document);
  Cursor.setPosition(std::clamp(*Caret, 0, document->characterCount() - 1));
}

}  // namespace

TRichUndoHistory::TRichUndoHistory(QTextDocument& document) : document_(document) {
  watch_ = QObject::connect(&document_, &QTextDocument::contentsChange, [this](int position, int removed, int added) {
    if (watching_) Merge(watched_, watchedAny_, position, removed, added);
  });
}

TRichUndoHistory::~TRichUndoHistory() { QObject::disconnect(watch_); }

// Widens Span, the characters changed so far, by a change of Removed characters into Added at
// Position (in the document as it is before that change).
void TRichUndoHistory::Merge(TSpan& Span, bool& Started, int Position, int Removed, int Added) {
  if (!std::exchange(Started, true)) {
    Span = {Position, Position + Removed, Position + Added};
    return;
  }
  const int start = std::min(Span.start, Position);
  const int end = std::max(Span.newEnd, Position + Removed);  // before the change
  Span.oldEnd = end - (Span.newEnd - Span.oldEnd);
  Span.newEnd = end + Added - Removed;
  Span.start = start;
}

void TRichUndoHistory::Record(const std::function<void()>& Change, int Name, QTextCursor& Caret) {
  const int before = document_.availableUndoSteps();
  watched_ = {};
  watchedAny_ = false;
  watching_ = true;
  try {
    Change();
  } catch (...) {
    watching_ = false;
    throw;
  }
  watching_ = false;
  if (!document_.isRedoAvailable()) redo_.clear();
  if (document_.availableUndoSteps() > before) {
    undo_.push_back({Name, before, 0, watched_, {}, {}});
  } else if (watchedAny_ && !undo_.empty()) {
    // The document joined the change to the step before.
    TSpan& last = undo_.back().span;
    bool started = true;
    Merge(last, started, watched_.start, watched_.oldEnd - watched_.start, watched_.newEnd - watched_.start);
  }
  dropped_ = std::max(dropped_, int(undo_.size()) - limit_);
  if (limit_ > 0 && dropped_ >= limit_) ForgetDroppedSteps(Caret);
}

bool TRichUndoHistory::CanRedo() const { return !redo_.empty() && document_.isRedoAvailable(); }

void TRichUndoHistory::UndoTo(int Mark, QTextCursor* Cursor) {
  while (document_.availableUndoSteps() > Mark && document_.isUndoAvailable()) document_.undo(Cursor);
}

void TRichUndoHistory::RedoTo(int Mark, QTextCursor* Cursor) {
  while (document_.availableUndoSteps() < Mark && document_.isRedoAvailable()) document_.redo(Cursor);
}

int TRichUndoHistory::CaretAfter(const std::function<void(QTextCursor*)>& Move) {
  // The document's undo and redo give the cursor a new, empty selection when they place it, so
  // a cursor that selects everything before still selects after only where it was left.
  QTextCursor probe(&document_);
  probe.select(QTextCursor::Document);
  Move(&probe);
  return probe.hasSelection() ? -1 : probe.position();
}

void TRichUndoHistory::Undo(QTextCursor& Cursor) {
  if (!CanUndo()) return;
  TStep step = undo_.back();
  undo_.pop_back();
  step.end = document_.availableUndoSteps();
  const TCaretKeeper before(Cursor);
  UndoTo(step.mark, &Cursor);
  PlaceCaret(Cursor, step.undoCaret, before);
  redo_.push_back(step);
}

void TRichUndoHistory::Redo(QTextCursor& Cursor) {
  if (!CanRedo()) return;
  const TStep step = redo_.back();
  redo_.pop_back();
  const TCaretKeeper before(Cursor);
  RedoTo(step.end, &Cursor);
  PlaceCaret(Cursor, step.redoCaret, before);
  undo_.push_back(step);
}

void TRichUndoHistory::Clear() {
  document_.clearUndoRedoStacks();
  undo_.clear();
  redo_.clear();
  dropped_ = 0;
}

void TRichUndoHistory::SetLimit(int Limit) {
  limit_ = std::max(Limit, 0);
  document_.setUndoRedoEnabled(limit_ > 0);
  if (limit_ == 0) Clear();
  dropped_ = std::max(dropped_, int(undo_.size()) - limit_);
}

TRichUndoHistory::TResult TRichUndoHistory::ResultOf(const TSpan& Span) const {
  const int last = document_.characterCount() - 1;
  TResult result{Span, {}, {}};
  QTextCursor cursor(&document_);
  cursor.setPosition(std::clamp(Span.start, 0, last));
  cursor.setPosition(std::clamp(Span.newEnd, 0, last), QTextCursor::KeepAnchor);
  result.text = cursor.selection();
  const QTextBlock end = document_.findBlock(cursor.selectionEnd());
  for (QTextBlock block = document_.findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
    result.paragraphs.emplace_back(block.blockFormat(), block.charFormat());
    if (block == end) break;
  }
  return result;
}

// Makes a step's change again as one new step of the document.
void TRichUndoHistory::Apply(const TResult& Result) {
  const int last = document_.characterCount() - 1;
  QTextCursor cursor(&document_);
  cursor.beginEditBlock();
  cursor.setPosition(std::clamp(Result.span.start, 0, last));
  cursor.setPosition(std::clamp(Result.span.oldEnd, 0, last), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.insertFragment(Result.text);
  QTextBlock block = document_.findBlock(std::clamp(Result.span.start, 0, last));
  for (const auto& [paragraph, characters] : Result.paragraphs) {
    if (!block.isValid()) break;
    QTextCursor at(block);
    at.setBlockFormat(paragraph);
    at.setBlockCharFormat(characters);
    block = block.next();
  }
  cursor.endEditBlock();
}


// The steps kept are taken back, what each left is read on the way forward again, the
// document's stacks are emptied (which lets it drop what only they held), and the kept steps are
// made again as new ones. Should the document then differ from what it was (a change no step
// tells), what it was comes back from its rich text, with no step kept. The text ends as it
// was, so the person's cursor goes back where it stood, whatever the replay did to it.
void TRichUndoHistory::ForgetDroppedSteps(QTextCursor& Caret) {
  TCaretKeeper caret(Caret);
  const QByteArray before = WriteRichText(document_);
  const bool modified = document_.isModified();
  std::vector<TStep> kept(undo_.begin() + dropped_, undo_.end());
  const int top = document_.availableUndoSteps();
  // Undone and redone one by one, the steps tell where they leave the caret.
  for (std::size_t i = kept.size(); i-- > 0;) {
    const int undone = CaretAfter([&](QTextCursor* Probe) { UndoTo(kept[i].mark, Probe); });
    if (!kept[i].undoCaret) kept[i].undoCaret = undone;
  }
  std::vector<TResult> results;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int end = i + 1 < kept.size() ? kept[i + 1].mark : top;
    const int redone = CaretAfter([&](QTextCursor* Probe) { RedoTo(end, Probe); });
    if (!kept[i].redoCaret) kept[i].redoCaret = redone;
    results.push_back(ResultOf(kept[i].span));
  }
  UndoTo(kept.front().mark);
  document_.setUndoRedoEnabled(false);
  document_.setUndoRedoEnabled(true);
  undo_.clear();
  dropped_ = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    TStep step = kept[i];
    step.mark = document_.availableUndoSteps();
    undo_.push_back(step);
    Apply(results[i]);
  }
  if (WriteRichText(document_) != before) {
    ReadRichText(before, document_);
    Clear();
  }
  document_.setModified(modified);
  caret.Restore();
}

}  // namespace qel
