/*
 * Caches the first text position of every laid-out line in one sorted vector. Edits reported by
 * the document only shift the cached starts and widen a pending range of paragraphs. The next
 * lookup forces the layout, then either rebuilds the vector or reads just that range back into its
 * gap. Line numbers come from a binary search over the result.
 */
#include "platform/richtext/RichLineStarts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace qel {

namespace {

// Pushes the paragraph's own position first, so a paragraph without laid-out lines still yields
// one start.
void AppendLines(const QTextBlock& block, std::vector<int>& starts) {
  const QTextLayout* layout = block.layout();
  starts.push_back(block.position());
  for (int i = 1; i < layout->lineCount(); ++i) starts.push_back(block.position() + layout->lineAt(i).textStart());
}

void Erase(std::vector<int>& starts, int From, int To) {
  starts.erase(std::lower_bound(starts.begin(), starts.end(), From), std::lower_bound(starts.begin(), starts.end(), To));
}

}  // namespace

TRichLineStarts::TRichLineStarts(QTextDocument& document) : document_(document) {
  watch_ = QObject::connect(&document_, &QTextDocument::contentsChange,
                            [this](int position, int removed, int added) { Changed(position, removed, added); });
}

// The connected lambda holds this, so the connection must not outlive the object.
TRichLineStarts::~TRichLineStarts() { QObject::disconnect(watch_); }

// Removed characters from Position became Added ones. Every paragraph the change touched is read
// again; the lines after it keep their starts, moved by the change.
void TRichLineStarts::Changed(int Position, int Removed, int Added) {
  if (!valid_) return;
  const int last = std::max(document_.characterCount() - 1, 0);
  const QTextBlock first = document_.findBlock(std::clamp(Position, 0, last));
  const QTextBlock end = document_.findBlock(std::clamp(Position + Added, 0, last));
  if (!first.isValid() || !end.isValid()) {
    valid_ = false;
    return;
  }
  const int delta = Added - Removed;
  int from = first.position();
  int to = end.position() + end.length();
  // Old position of the first line after the touched paragraphs. Typing 3 characters into a
  // paragraph spanning 10 to 21 gives to = 24, so the search is for 21, and that start becomes 24.
  const auto oldEnd = std::lower_bound(starts_.begin(), starts_.end(), to - delta);
  for (auto it = oldEnd; it != starts_.end(); ++it) *it += delta;
  starts_.erase(std::lower_bound(starts_.begin(), starts_.end(), from), oldEnd);
  if (pending_) {
    // Carries the earlier pending range into positions after this change; a bound inside the
    // removed text lands behind the added text.
    const auto moved = [&](int at) {
      return at <= Position ? at : at >= Position + Removed ? at + delta : Position + Added;
    };
    from = std::min(from, moved(pendingFrom_));
    to = std::max(to, moved(pendingTo_));
    Erase(starts_, from, to);
  }
  pending_ = true;
  pendingFrom_ = from;
  pendingTo_ = to;
}

void TRichLineStarts::ReadAll() {
  starts_.clear();
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) AppendLines(block, starts_);
  valid_ = true;
  pending_ = false;
  width_ = document_.textWidth();
  wrapMode_ = int(document_.defaultTextOption().wrapMode());
  font_ = document_.defaultFont();
}

// Returns the member itself, so later edits alter what the caller holds.
const std::vector<int>& TRichLineStarts::Starts() {
  document_.documentLayout()->documentSize();  // lays out what is not laid out yet
  if (document_.textWidth() != width_ || int(document_.defaultTextOption().wrapMode()) != wrapMode_ ||
      document_.defaultFont() != font_)
    valid_ = false;
  if (!valid_) {
    ReadAll();
    return starts_;
  }
  if (pending_) {
    std::vector<int> read;
    for (QTextBlock block = document_.findBlock(pendingFrom_); block.isValid() && block.position() < pendingTo_;
         block = block.next())
      AppendLines(block, read);
    starts_.insert(std::lower_bound(starts_.begin(), starts_.end(), pendingFrom_), read.begin(), read.end());
    pending_ = false;
  }
  return starts_;
}

int TRichLineStarts::LineOf(int Position) {
  const std::vector<int>& starts = Starts();
  return int(std::upper_bound(starts.begin(), starts.end(), std::max(Position, 0)) - starts.begin()) - 1;
}

}  // namespace qel
