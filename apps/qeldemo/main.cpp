// qeldemo: builds sample components and writes what they show into an output folder.
#include "DemoSection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <map>
#include <utility>

namespace qeldemo {
namespace {
// The map is built on first use, so section objects in other files can register during static
// initialisation in whatever order the files come. A multimap keeps sections that share a key,
// such as the two with 61; those run in the order they registered.
std::multimap<int, std::pair<const char*, DemoFunction>>& registry() {
  static std::multimap<int, std::pair<const char*, DemoFunction>> sections;
  return sections;
}
}  // namespace

// Only the pointer to the title is kept, so it must outlive the registry, as a string literal
// does.
DemoSection::DemoSection(int order, const char* title, DemoFunction run) {
  registry().emplace(order, std::make_pair(title, std::move(run)));
}
}  // namespace qeldemo

namespace {

// Compares whole arguments and skips the program name. It works on the raw arguments because the
// platform has to be settled before there is an application for the parser.
bool Asked(int argc, char** argv, std::initializer_list<const char*> Options) {
  for (int i = 1; i < argc; ++i)
    for (const char* option : Options)
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

// Only a window kept open needs a display: every other run, the help included, draws
// offscreen, unless the caller chose a platform.
void DrawOffscreenUnlessShown(int argc, char** argv) {
  const bool help = Asked(argc, argv, {"--help", "--help-all", "-h", "-?"});
  const bool shown = Asked(argc, argv, {"--show"}) && !help;
  if (!shown && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication reads QT_QPA_PLATFORM while it is constructed, so this must come first.
  DrawOffscreenUnlessShown(argc, argv);
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Builds sample components and writes what they show into a folder."));
  parser.addHelpOption();
  const QCommandLineOption showOption(QStringLiteral("show"),
                                      QStringLiteral("Then keeps the grid open in a window (needs a display)."));
  parser.addOption(showOption);
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the files go (default: qeldemo-out)."),
                               QStringLiteral("[folder]"));
  // Ends the program itself for the help option and for unknown options.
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
  // Offscreen there is no window a user could close, so --show is dropped there and no section
  // waits for one.
  context.show = parser.isSet(showOption) && QGuiApplication::platformName() != QStringLiteral("offscreen");
  context.wrote = [&out, &context](const QString& fileName, const QString& what) {
    out << "  wrote " << context.path(fileName) << "  (" << what << ")\n";
    // Flushed at once, so that these lines keep their place among the errors written to stderr.
    out.flush();
  };
  int failures = 0;
  for (auto& [order, section] : qeldemo::registry()) {
    out << section.first << "\n";
    out.flush();
    // A section that throws is reported and counted, and the ones after it still run; any failure
    // makes the exit code 1.
    try {
      section.second(context);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qeldemo: %s failed: %s\n", section.first, e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
