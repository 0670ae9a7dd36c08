// Fuzz target of the rich edit's own input path: its lines read the bytes as a stream in the
// form the first byte chooses (the control's default, rich text or plain text; the control in
// plain mode or not; plain text as UTF-16 or not), with the retry in the other form and the
// line-end conversion. A read either succeeds, giving text whose every line end is CR LF and
// that saves and reads back to the same text, or raises EOutOfResources and leaves the text as
// it was. Objects in rich text are written back as they were read and read back alike.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Streams.h"
#include "richedit/QelRichEdit.h"

namespace {

void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_richedit";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

bool LineEndsAreCrLf(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) return false;
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
  }
  return true;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  if (size == 0) return 0;
  qel::TQelRichEdit edit(nullptr);
  edit.SetText(QStringLiteral("before"));
  edit.SetPlainText(data[0] & 4);
  edit.SetStreamFormat(qel::TRichStreamFormat((data[0] & 3) % 3));
  if (data[0] & 8) edit.SetStreamMode({qel::smUnicode});
  qel::TStringStream stream(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
  try {
    edit.Lines()->LoadFromStream(&stream);
  } catch (const qel::EOutOfResources&) {
    Check(edit.Text() == QStringLiteral("before"));
    return 0;
  }
  const QString text = edit.Text();
  Check(LineEndsAreCrLf(text));
  for (int i = 0; i < edit.Lines()->Count(); ++i) Check(!edit.Lines()->Strings(i).contains(u'\r'));
  qel::TMemoryStream saved;
  edit.Lines()->SaveToStream(&saved);
  saved.SetPosition(0);
  qel::TQelRichEdit again(nullptr);
  again.SetPlainText(edit.PlainText());
  again.SetStreamFormat(edit.StreamFormat());
  again.SetStreamMode(edit.StreamMode());
  again.Lines()->LoadFromStream(&saved);
  // Rich text keeps the text but for control characters, which it does not write; plain text
  // is written in the ANSI code page and keeps only what that holds, or as UTF-16, all of it.
  if (edit.PlainText() || edit.StreamFormat() == qel::sfPlainText) {
    const bool plainStream = edit.StreamFormat() == qel::sfPlainText ||
                             (edit.StreamFormat() == qel::sfDefault && edit.PlainText());
    if (plainStream && edit.StreamMode().Contains(qel::smUnicode)) Check(again.Text() == text);
    return 0;
  }
  QString expected = text;
  expected.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t'; });
  Check(again.Text() == expected);
  return 0;
}
