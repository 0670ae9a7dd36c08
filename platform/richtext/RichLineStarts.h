#pragma once
// Where the lines of a document start as it is laid out, kept between calls: a change of the
// text drops and shifts the starts it touches and the paragraphs it changed are read again on
// the next call, so walking the lines of a large text costs what is walked, not the whole text
// on every call. A change of the layout's width, wrapping or default font reads all again.
#include <QFont>
#include <QMetaObject>
#include <vector>

class QTextDocument;

namespace qel {

class TRichLineStarts {
 public:
  explicit TRichLineStarts(QTextDocument& document);
  ~TRichLineStarts();
  TRichLineStarts(const TRichLineStarts&) = delete;
  TRichLineStarts& operator=(const TRichLineStarts&) = delete;

  // The first position of every line, in order, of the document as laid out now.
  const std::vector<int>& Starts();
  // The line that holds Position (the last line for positions past the end).
  int LineOf(int Position);

 private:
  void Changed(int Position, int Removed, int Added);
  void ReadAll();

  QTextDocument& document_;
  QMetaObject::Connection watch_;
  std::vector<int> starts_;  // of every line outside [pendingFrom_, pendingTo_)
  bool valid_ = false;
  // The paragraphs whose lines are to be read again: whole paragraphs, in today's positions.
  bool pending_ = false;
  int pendingFrom_ = 0;
  int pendingTo_ = 0;
  // What the starts were read under.
  double width_ = -1;
  int wrapMode_ = -1;
  QFont font_;
};

}  // namespace qel
