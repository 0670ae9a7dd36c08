/*
 * Runs one side of a comparison by starting this same program again as a child process, and turns
 * the child's JSON report into a map of numbers. RunSide names the side in the child's
 * environment, where FreshProcessSide reads it, and blocks until the child ends or time runs out.
 */
#include "FreshProcess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qel::bench {
namespace {

constexpr char kSideVariable[] = "QEL_BENCH_SIDE";
// Ten minutes.
constexpr int kSideMilliseconds = 600'000;

}  // namespace

QString FreshProcessSide() { return qEnvironmentVariable(kSideVariable); }

std::optional<QMap<QString, double>> RunSide(benchmark::State& State, const char* Name, const QString& Side,
                                            const QProcessEnvironment& Extra) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kSideVariable), Side);
  // Extra goes in last, so it wins over an inherited variable of the same name.
  for (const QString& variable : Extra.keys()) environment.insert(variable, Extra.value(variable));
  QProcess process;
  process.setProcessEnvironment(environment);
  // The filter's ending keeps longer names out: for Name "Open" it matches BM_Open and BM_Open/3
  // but not BM_OpenAll.
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^BM_%1(/|$)").arg(QLatin1StringView(Name)),
                 QStringLiteral("--benchmark_format=json")});
  const bool finished = process.waitForFinished(kSideMilliseconds);
  const QJsonArray runs = QJsonDocument::fromJson(process.readAllStandardOutput())[QStringLiteral("benchmarks")].toArray();
  // Output that is not JSON gives an empty array and so fails here, as do several runs.
  if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || runs.size() != 1 ||
      runs[0][QStringLiteral("error_occurred")].toBool()) {
    const QString error = runs.size() == 1 ? runs[0][QStringLiteral("error_message")].toString()
                                           : QString::fromLocal8Bit(process.readAllStandardError());
    State.SkipWithError(qPrintable(QStringLiteral("side %1 failed: %2").arg(Side, error)));
    return std::nullopt;
  }
  QMap<QString, double> counters;
  const QJsonObject run = runs[0].toObject();
  for (auto field = run.begin(); field != run.end(); ++field)
    if (field.value().isDouble()) counters.insert(field.key(), field.value().toDouble());
  return counters;
}

}  // namespace qel::bench
