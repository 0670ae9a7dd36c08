// Demo section: the platform's library-wide settings.
#include "DemoSection.h"

#include <QFile>
#include <QTextStream>

namespace qeldemo {
namespace {

void writePlatformReport(DemoContext& context) {
  QFile file(context.path("platform.txt"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  QTextStream report(&file);
  report << "QelLib platform settings\n";
  file.close();
  context.wrote("platform.txt", "platform settings");
}

const DemoSection section(10, "Platform settings", writePlatformReport);

}  // namespace
}  // namespace qeldemo
