#pragma once
// The undo history of a rich edit: the steps a person can undo and redo, kept over the
// document's own undo stack. A step is one change of the control, however many commands the
// document made for it; a change the document joins to the one before (typing on) stays in
// that step. The limit counts steps: no more are undone, and once the document holds twice as
// many the oldest are forgotten together with the document's memory of them, so a long session
// keeps a bounded history.
#include <QMetaObject>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocumentFragment>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace qel {

class TRichUndoHistory {
 public:
  explicit TRichUndoHistory(QTextDocument& document);
  ~TRichUndoHistory();
  TRichUndoHistory(const TRichUndoHistory&) = delete;
  TRichUndoHistory& operator=(const TRichUndoHistory&) = delete;

  // Makes Change as a step named Name, or as part of the step before when the document joins it.
  // Caret is the person's selection: forgetting old steps leaves it as the change left it.
  void Record(const std::function<void()>& Change, int Name, QTextCursor& Caret);
  bool CanUndo() const { return int(undo_.size()) > dropped_; }
  bool CanRedo() const;
  // The names of the steps the next undo and redo take back; None when there is none.
  int UndoName(int None) const { return CanUndo() ? undo_.back().name : None; }
  int RedoName(int None) const { return CanRedo() ? redo_.back().name : None; }
  // Both move Cursor as the document's undo and redo do.
  void Undo(QTextCursor& Cursor);
  void Redo(QTextCursor& Cursor);
  // Forgets every step, and the document's stacks with them.
  void Clear();
  // The most steps undone; with 0 the document records nothing.
  void SetLimit(int Limit);
  // The steps the document holds now, undoable or not.
  int HeldSteps() const { return int(undo_.size()); }

 private:
  // Characters of a change: from Start, OldEnd before it and NewEnd after it.
  struct TSpan {
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;
  };
  struct TStep {
    int name = 0;
    int mark = 0;  // the document's undo commands before the step
    int end = 0;   // and with it, once it was undone
    TSpan span;
    // Where undoing and redoing the step as first made leave the caret (-1: where it was).
    // Kept for a step made again, whose own commands would leave it elsewhere.
    std::optional<int> undoCaret, redoCaret;
  };
  // What a step left: the characters of its span and the formats of their paragraphs.
  struct TResult {
    TSpan span;
    QTextDocumentFragment text;
    std::vector<std::pair<QTextBlockFormat, QTextCharFormat>> paragraphs;
  };
  static void Merge(TSpan& Span, bool& Started, int Position, int Removed, int Added);
  // Undoes or redoes the document's own steps until it holds Mark commands.
  void UndoTo(int Mark, QTextCursor* Cursor = nullptr);
  void RedoTo(int Mark, QTextCursor* Cursor = nullptr);
  // Where Move (an UndoTo or RedoTo) puts a cursor: a position, or -1 when it leaves it.
  int CaretAfter(const std::function<void(QTextCursor*)>& Move);
  TResult ResultOf(const TSpan& Span) const;
  void Apply(const TResult& Result);
  void ForgetDroppedSteps(QTextCursor& Caret);

  QTextDocument& document_;
  QMetaObject::Connection watch_;
  std::vector<TStep> undo_;  // the latest last
  std::vector<TStep> redo_;  // the next to redo last
  int dropped_ = 0;          // the oldest steps of undo_, beyond the limit
  int limit_ = 100;
  TSpan watched_;
  bool watching_ = false;
  bool watchedAny_ = false;
};

}  // namespace qel
