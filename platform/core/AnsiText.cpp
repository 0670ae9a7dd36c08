/*
 * Converts text between UTF-16 and CP936 through iconv, and changes the case of ASCII letters in
 * both forms. Pure ASCII text is copied directly; other text goes to a Converter kept per thread
 * and direction, whose Run loop writes a substitute for what iconv refuses and answers whether it
 * had to. The callers supply the substitute and the rule for how many input bytes it replaces. The
 * UTF-16LE functions work on plain bytes and need no iconv.
 */
#include "platform/core/AnsiText.h"

#include <iconv.h>

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Naming the byte order keeps iconv from writing or expecting a byte order mark, and matches how
// QChar lies in memory on this machine.
constexpr const char* Utf16Name = "UTF-16LE";
#else
constexpr const char* Utf16Name = "UTF-16BE";
#endif
constexpr const char* AnsiName = "CP936";

// One conversion descriptor per direction and thread: iconv descriptors keep state and must
// not be shared between threads.
class Converter {
 public:
  // When this throws, the destructor does not run, so iconv_close never sees the -1 handle. A
  // thread_local Converter that failed this way is constructed again on the next call.
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw EConvertError(QStringLiteral("No conversion from %1 to %2 is installed")
                              .arg(QLatin1StringView(from), QLatin1StringView(to)));
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input, writing `substitute` and stepping over `step(input)` bytes wherever the
  // input cannot be converted. Answers whether nothing had to be substituted.
  template <typename Step>
  bool Run(const char* input, size_t size, QByteArray& output, const QByteArray& substitute,
           Step step) {
    // Puts the descriptor back in its initial state, since it is reused and an earlier run may
    // have ended in the middle of a sequence.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    bool lossless = true;
    // Only a first guess, 36 bytes for an input of 10; the loop grows the buffer when it is too
    // small.
    output.resize(static_cast<qsizetype>(size * 2 + 16));
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    qsizetype written = 0;
    while (inLeft > 0) {
      char* out = output.data() + written;
      size_t outLeft = static_cast<size_t>(output.size() - written);
      const size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
      written = out - output.data();
      // Anything but -1 means iconv has consumed the whole input.
      if (result != static_cast<size_t>(-1)) break;
      // iconv has already moved in and inLeft past what it converted, so the loop resumes there.
      // The out pointer is worked out again from written, because resize may move the buffer.
      if (errno == E2BIG) {
        output.resize(output.size() * 2);
        continue;
      }
      // EILSEQ (no mapping or invalid sequence) or EINVAL (cut-off sequence at the end).
      lossless = false;
      // Makes room before the copy, as the failure may have come with the buffer almost full.
      output.resize(std::max(output.size(), written + substitute.size() + 16));
      std::copy(substitute.begin(), substitute.end(), output.data() + written);
      written += substitute.size();
      // Capped so that inLeft, which is unsigned, cannot wrap below zero.
      const size_t skip = std::min(inLeft, step(in, inLeft));
      in += skip;
      inLeft -= skip;
    }
    output.resize(written);
    return lossless;
  }

 private:
  iconv_t handle_;
};

// True for empty text too, so that never reaches the converter.
bool IsAscii(const char* data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  }
  return true;
}

void Report(bool* lossless, bool value) {
  if (lossless) *lossless = value;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

template <typename Change>
AnsiString ChangeAnsiCase(const AnsiString& text, Change change) {
  AnsiString result = text;
  for (qsizetype i = 0; i < result.size(); ++i) {
    // A lead byte in last place has no trail byte; it goes through change, which leaves it alone
    // because it is no ASCII letter. With the pair 0x81 0x61, the 0x61 stays as it is although it
    // equals 'a'.
    if (IsAnsiLeadByte(result[i]) && i + 1 < result.size()) {
      ++i;  // the trail byte is part of a double-byte character
    } else {
      result[i] = change(result[i]);
    }
  }
  return result;
}

template <typename Change>
WideString ChangeWideCase(const WideString& text, Change change) {
  WideString result = text;
  for (QChar& c : result) {
    if (c.unicode() < 0x80) c = QChar(change(static_cast<char>(c.unicode())));
  }
  return result;
}

}  // namespace

AnsiString WideToAnsi(const WideString& text, bool* lossless) {
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    Report(lossless, true);
    return text.toLatin1();
  }
  // Created on the first non-ASCII text of each thread, then kept, which saves an iconv_open per
  // call.
  thread_local Converter converter(AnsiName, Utf16Name);
  AnsiString result;
  const bool clean = converter.Run(
      reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2, result,
      QByteArrayLiteral("?"), [](const char* in, size_t left) -> size_t {
        // A whole surrogate pair is one character.
        char16_t units[2] = {0, 0};
        // At most the bytes that are left are copied. For a lone unit at the end units[1] stays 0,
        // which is no low surrogate, so the step is 2.
        std::memcpy(units, in, std::min<size_t>(left, 4));
        return (QChar::isHighSurrogate(units[0]) && QChar::isLowSurrogate(units[1])) ? 4 : 2;
      });
  Report(lossless, clean);
  return result;
}

QByteArray WideToUtf16Le(const WideString& text) {
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(text.constData(), text.size(), bytes.data());
  return bytes;
}

WideString Utf16LeToWide(const QByteArray& bytes) {
  WideString text;
  text.reserve(bytes.size() / 2);
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first whatever the machine's own order: 0x2D 0x4E gives 0x4E2D.
    const auto unit = static_cast<char16_t>(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8);
    if (unit == 0) break;
    text.append(QChar(unit));
  }
  return text;
}

WideString AnsiToWide(const AnsiString& text, bool* lossless) {
  if (IsAscii(text.constData(), text.size())) {
    Report(lossless, true);
    return QString::fromLatin1(text);
  }
  thread_local Converter converter(Utf16Name, AnsiName);
  // Kept as a char16_t so that its two bytes have the same order as the output named by Utf16Name.
  const char16_t question = u'?';
  QByteArray utf16;
  // Stepping a single byte lets the byte after a bad lead byte be tried by itself: 0x81 0x20
  // becomes a '?' and a space.
  const bool clean = converter.Run(text.constData(), static_cast<size_t>(text.size()), utf16,
                                   QByteArray(reinterpret_cast<const char*>(&question), 2),
                                   [](const char*, size_t) -> size_t { return 1; });
  Report(lossless, clean);
  return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

AnsiString AnsiUpperCase(const AnsiString& text) { return ChangeAnsiCase(text, AsciiUpper); }
AnsiString AnsiLowerCase(const AnsiString& text) { return ChangeAnsiCase(text, AsciiLower); }
WideString AnsiUpperCase(const WideString& text) { return ChangeWideCase(text, AsciiUpper); }
WideString AnsiLowerCase(const WideString& text) { return ChangeWideCase(text, AsciiLower); }

}  // namespace qel
