#include "platform/richtext/RichUndoHistory.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

namespace qel {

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

void TRichUndoHistory::Record(const std::function<void()>& Change, int Name) {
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
    undo_.push_back({Name, before, 0, watched_});
  } else if (watchedAny_ && !undo_.empty()) {
    // The document joined the change to the step before.
    TSpan& last = undo_.back().span;
    bool started = true;
    Merge(last, started, watched_.start, watched_.oldEnd - watched_.start, watched_.newEnd - watched_.start);
  }
  dropped_ = std::max(dropped_, int(undo_.size()) - limit_);
  if (limit_ > 0 && dropped_ >= limit_) ForgetDroppedSteps();
}

bool TRichUndoHistory::CanRedo() const { return !redo_.empty() && document_.isRedoAvailable(); }

void TRichUndoHistory::UndoTo(int Mark, QTextCursor* Cursor) {
  while (document_.availableUndoSteps() > Mark && document_.isUndoAvailable()) document_.undo(Cursor);
}

void TRichUndoHistory::RedoTo(int Mark, QTextCursor* Cursor) {
  while (document_.availableUndoSteps() < Mark && document_.isRedoAvailable()) document_.redo(Cursor);
}

void TRichUndoHistory::Undo(QTextCursor& Cursor) {
  if (!CanUndo()) return;
  TStep step = undo_.back();
  undo_.pop_back();
  step.end = document_.availableUndoSteps();
  UndoTo(step.mark, &Cursor);
  redo_.push_back(step);
}

void TRichUndoHistory::Redo(QTextCursor& Cursor) {
  if (!CanRedo()) return;
  const TStep step = redo_.back();
  redo_.pop_back();
  RedoTo(step.end, &Cursor);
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
// tells), what it was comes back from its rich text, with no step kept.
void TRichUndoHistory::ForgetDroppedSteps() {
  const QByteArray before = WriteRichText(document_);
  const bool modified = document_.isModified();
  const std::vector<TStep> kept(undo_.begin() + dropped_, undo_.end());
  const int top = document_.availableUndoSteps();
  UndoTo(kept.front().mark);
  std::vector<TResult> results;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    RedoTo(i + 1 < kept.size() ? kept[i + 1].mark : top);
    results.push_back(ResultOf(kept[i].span));
  }
  UndoTo(kept.front().mark);
  document_.setUndoRedoEnabled(false);
  document_.setUndoRedoEnabled(true);
  undo_.clear();
  dropped_ = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    undo_.push_back({kept[i].name, document_.availableUndoSteps(), 0, kept[i].span});
    Apply(results[i]);
  }
  if (WriteRichText(document_) != before) {
    ReadRichText(before, document_);
    Clear();
  }
  document_.setModified(modified);
}

}  // namespace qel
