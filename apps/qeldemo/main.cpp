// qeldemo: builds sample components and writes what they show into an output folder.
#include "DemoSection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <map>
#include <utility>

namespace qeldemo {
namespace {
std::multimap<int, std::pair<const char*, DemoFunction>>& registry() {
  static std::multimap<int, std::pair<const char*, DemoFunction>> sections;
  return sections;
}
}  // namespace

DemoSection::DemoSection(int order, const char* title, DemoFunction run) {
  registry().emplace(order, std::make_pair(title, std::move(run)));
}
}  // namespace qeldemo

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Builds sample components and writes what they show into a folder."));
  parser.addHelpOption();
  const QCommandLineOption showOption(QStringLiteral("show"),
                                      QStringLiteral("Then keeps the grid open in a window (needs a display)."));
  parser.addOption(showOption);
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the files go (default: qeldemo-out)."),
                               QStringLiteral("[folder]"));
  parser.process(app);
  const QStringList folders = parser.positionalArguments();
  if (folders.size() > 1) {
    std::fprintf(stderr, "qeldemo: one output folder at most\n");
    return 2;
  }
  const QString outDir = folders.isEmpty() ? QStringLiteral("qeldemo-out") : folders.first();
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "qeldemo: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  QTextStream out(stdout);
  qeldemo::DemoContext context;
  context.outDir = QDir(outDir).absolutePath();
  context.show = parser.isSet(showOption) && QGuiApplication::platformName() != QStringLiteral("offscreen");
  context.wrote = [&out, &context](const QString& fileName, const QString& what) {
    out << "  wrote " << context.path(fileName) << "  (" << what << ")\n";
    out.flush();
  };
  int failures = 0;
  for (auto& [order, section] : qeldemo::registry()) {
    out << section.first << "\n";
    out.flush();
    try {
      section.second(context);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qeldemo: %s failed: %s\n", section.first, e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
