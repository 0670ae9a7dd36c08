#include "platform/drawing/Fonts.h"

#include <QHash>
#include <optional>

namespace qel {

namespace {
std::optional<bool> testModeOverride;

const QHash<QString, QString>& SubstitutionTable() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")},
      {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
      {QStringLiteral("arial"), QStringLiteral("DejaVu Sans")},
      {QStringLiteral("ms sans serif"), QStringLiteral("DejaVu Sans")},
      // The bitmap font of tiny labels, such as the column numbers over the column letters.
      {QStringLiteral("small fonts"), QStringLiteral("DejaVu Sans")},
      {QStringLiteral("default"), QStringLiteral("DejaVu Sans")},
  };
  return table;
}
}  // namespace

QString SubstituteFontName(const QString& name) {
  return SubstitutionTable().value(name.trimmed().toLower(), name);
}

QString DefaultFontName() { return QStringLiteral("Tahoma"); }

bool DrawingTestMode() {
  if (testModeOverride) return *testModeOverride;
  // Read once: text output asks for every string it draws.
  static const bool fromEnvironment = qgetenv("QEL_TEST_MODE") == "1";
  return fromEnvironment;
}

void SetDrawingTestMode(bool on) { testModeOverride = on; }

}  // namespace qel
