// The formula evaluator on formulas of the kind grid cells hold: parse and compute as the grid
// does for every recalculation, and compute alone over a tree parsed once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/QelExpr.h"

// Counts heap allocations so that the parse benchmark can report how many it makes.
static std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using qel::AnsiString;
using qel::Variant;

// IF is one of the names a grid answers through OnEvaluate.
void AnswerIf(qel::TObject*, const qel::WideString& name, std::span<const Variant> args, int,
              Variant& value, bool& done) {
  if (name.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0 && args.size() == 3) {
    value = args[0].ToDouble() != 0 ? args[1] : args[2];
    done = true;
  }
}

AnsiString Formula(int which) {
  switch (which) {
    case 0:  // 20 operators
      return "1.5+2*3-4/5+6^2-7*8+9/3-10+11*12-13+14/7*2-15+16-17*2+18/9";
    case 1:  // nested IF
      return "IF(12.5-10,IF(3-3,1,IF(2*2-4,2,IF(1,3+4*5,4))),5)";
    case 2: {  // SUM over 50 arguments
      AnsiString text = "SUM(";
      for (int i = 1; i <= 50; ++i) text += AnsiString::number(i * 1.25) + (i < 50 ? "," : ")");
      return text;
    }
    default:  // text functions
      return "CONCATENATE(LEFT([Quarterly report],9),[ ],UPPER(MID([total sales],7,5)),"
             "[: ],TEXT(ROUND(1234.56)))+[ (]+LEN(TRIM([  padded  ]))+[)]";
  }
}

const char* const kNames[] = {"arithmetic20", "nestedIf", "sum50", "text"};

void BM_ParseAndEvaluate(benchmark::State& state) {
  qel::TQelExpression evaluator(nullptr);
  evaluator.OnEvaluate = AnswerIf;
  evaluator.SetText(Formula(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(evaluator.GetValue());
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_ParseAndEvaluate)->DenseRange(0, 3);

void BM_EvaluateParsed(benchmark::State& state) {
  qel::TQelExpression evaluator(nullptr);
  evaluator.OnEvaluate = AnswerIf;
  qel::TExpParser parser;
  parser.SetExpression(Formula(static_cast<int>(state.range(0))));
  parser.ReadAllTokens();
  qel::TExpNode root(&evaluator, nullptr, parser.Tokens());
  root.Build();
  Variant value;
  for (auto _ : state) {
    root.Calculate(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_EvaluateParsed)->DenseRange(0, 3);

// Parsing alone: the tokens of the 20-operator formula (41 tokens) and its tree (41 nodes).
void BM_Parse(benchmark::State& state) {
  qel::TQelExpression evaluator(nullptr);
  qel::TExpParser parser;
  parser.SetExpression(Formula(0));
  const long before = allocations.load();
  for (auto _ : state) {
    parser.ReadAllTokens();
    qel::TExpNode root(&evaluator, nullptr, parser.Tokens());
    root.Build();
    benchmark::DoNotOptimize(root.ChildCount());
  }
  state.counters["allocations"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["tokens"] = parser.TokenCount();
}
BENCHMARK(BM_Parse);

}  // namespace

BENCHMARK_MAIN();
