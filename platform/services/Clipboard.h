#pragma once
// The clipboard: text, pictures and named private formats ("QelGridFormat", "CSV",
// "GIF Image", ...) over the system clipboard. Formats are numbered as the system numbers them:
// the standard ones keep their values, registered names get numbers from 0xC000 up, the same
// number for the same name (in any case) for the life of the process.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/drawing/Graphics.h"

class QMimeData;

namespace qel {

class TPicture;

// The number of a named format, registered on first use.
TClipboardFormat RegisterClipboardFormat(const QString& name);
// The name of a registered format; empty for standard and unknown numbers.
QString ClipboardFormatName(TClipboardFormat format);

class TClipboard : public TPersistent {
 public:
  TClipboard();
  ~TClipboard() override;

  // Between Open and the matching Close, everything put on the clipboard goes together: the
  // first format put replaces what was there, the others join it, and the whole appears at
  // the last Close. Outside Open each put replaces the clipboard's content.
  void Open();
  void Close();
  void Clear();

  bool HasFormat(TClipboardFormat format) const;
  std::vector<TClipboardFormat> Formats() const;

  // Text is offered as CF_TEXT and CF_UNICODETEXT at once; read and write it as text. As
  // buffers the two hold their own bytes, each ending in a NUL: code-page text and UTF-16LE.
  QString AsText() const;
  void SetAsText(const QString& text);
  // The bytes of a format; empty when the clipboard does not hold it.
  QByteArray GetBuffer(TClipboardFormat format) const;
  void SetBuffer(TClipboardFormat format, const QByteArray& data);

  // The local files the clipboard names, as file managers put them (a list of file URLs);
  // empty when it names none.
  QStringList Files() const;
  void SetFiles(const QStringList& files);

  // Puts a graphic or picture on the clipboard in its clipboard format.
  void Assign(const TPersistent* source) override;
  // Loads the first clipboard format a picture class reads; false when there is none.
  bool GetPicture(TPicture& picture) const;

 private:
  QMimeData* Writable();
  void Publish();
  const QMimeData* Current() const;

  int openCount_ = 0;
  bool emptied_ = false;
  std::unique_ptr<QMimeData> pending_;
  std::unique_ptr<QMimeData> local_;  // the clipboard when there is no GUI application
};

TClipboard* Clipboard();

}  // namespace qel
