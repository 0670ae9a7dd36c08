// Fuzz target of the formula evaluator. Input: a settings byte, then the formula text (GBK).
// Settings: bit 0 lets an OnEvaluate handler answer before the built-ins, bit 1 reads every
// line after the first as a user function definition. Evaluating either gives a value or raises
// the evaluator's error; evaluating the same text again gives the same outcome, so no failure
// leaves state behind.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/QelExpr.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Lists.h"
#include "platform/core/Types.h"

namespace {

// The value or the error text of one evaluation, with the random sequence started afresh.
QString Outcome(qel::TQelExpression& evaluator) {
  qel::SetRandSeed(1);
  try {
    const qel::Variant value = evaluator.GetValue();
    if (value.IsText()) return u'T' + value.ToString();
    const double number = value.ToDouble();
    return std::isnan(number) ? QStringLiteral("NAN") : u'N' + QString::number(number, 'g', 17);
  } catch (const qel::EQelError& e) {
    return u'E' + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  qel::AnsiString text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  qel::TQelExpression evaluator(nullptr);
  if (settings & 1) {
    evaluator.SetEvaluateOrder(qel::eoEventFirst);
    evaluator.OnEvaluate = [](qel::TObject*, const qel::WideString& name, std::span<const qel::Variant> args,
                              int, qel::Variant& value, bool& done) {
      done = name.startsWith(u'X', Qt::CaseInsensitive);
      if (done) value = args.empty() ? qel::Variant(1) : args[0];
    };
  }
  if (settings & 2) {
    const qsizetype lineEnd = text.indexOf('\n');
    if (lineEnd >= 0) {
      qel::TStringList functions;
      for (const qel::AnsiString& line : text.mid(lineEnd + 1).split('\n'))
        functions.Add(qel::AnsiToWide(line));
      try {
        evaluator.SetFunctions(&functions);
      } catch (const qel::EQelError&) {
        return 0;
      }
      text.truncate(lineEnd);
    }
  }
  try {
    evaluator.SetText(text);
  } catch (const qel::EQelError&) {
    return 0;
  }
  const QString first = Outcome(evaluator);
  const QString second = Outcome(evaluator);
  if (first != second)
    throw std::logic_error("evaluating again differs: " + first.toStdString() + " / " + second.toStdString());
  return 0;
}
