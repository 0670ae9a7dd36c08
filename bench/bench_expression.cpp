// The formula evaluator on formulas of the kind grid cells hold: parse and compute as the grid
// does for every recalculation, and compute alone over a tree parsed once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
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

// A formula parsed once into its tree, ready to be computed again and again.
struct ParsedFormula {
  qel::TExpParser parser;
  std::unique_ptr<qel::TExpNode> root;

  ParsedFormula(qel::TQelExpression& evaluator, const AnsiString& text) {
    parser.SetExpression(text);
    parser.ReadAllTokens();
    root = std::make_unique<qel::TExpNode>(&evaluator, nullptr, parser.Tokens());
    root->Build();
  }
  Variant Value() const {
    Variant value;
    root->Calculate(value);
    return value;
  }
};

void BM_EvaluateParsed(benchmark::State& state) {
  qel::TQelExpression evaluator(nullptr);
  evaluator.OnEvaluate = AnswerIf;
  const ParsedFormula formula(evaluator, Formula(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(formula.Value());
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

// Parsed evaluation beside the same expression compiled as C++ on doubles read from memory:
// arithmetic of 6, 12 and 25 operators, a nested IF, SUM of 50 numbers and a formula over cell
// references. IF and the cells are names the application resolves when the formula is parsed,
// as a grid resolves its references: evaluating calls the answers, which read the cells at
// every evaluation. Goal: the parsed evaluation at most 10 times the compiled code in every
// case.
constexpr int kValueCount = 64;
double kValues[kValueCount];  // v[i] = i + 1.5
const double kIfValues[] = {12.5, 10, 3, 3, 2, 2, 4, 1, 3, 4, 5};
double kCellValues[] = {2, 3, 4, 5, 6, 7};  // A1 .. F1

AnsiString ArithmeticText(int operators) {
  AnsiString text;
  for (int i = 0; i < operators; ++i) text += AnsiString::number(kValues[i]) + "+*-/"[i % 4];
  return text + AnsiString::number(kValues[operators]);
}

AnsiString SumText() {
  AnsiString text = "SUM(";
  for (int i = 0; i < 50; ++i) text += AnsiString::number(kValues[i]) + (i < 49 ? "," : ")");
  return text;
}

double Arithmetic6(const double* v) { return v[0] + v[1] * v[2] - v[3] / v[4] + v[5] * v[6]; }
double Arithmetic12(const double* v) {
  return v[0] + v[1] * v[2] - v[3] / v[4] + v[5] * v[6] - v[7] / v[8] + v[9] * v[10] -
         v[11] / v[12];
}
double Arithmetic25(const double* v) {
  return v[0] + v[1] * v[2] - v[3] / v[4] + v[5] * v[6] - v[7] / v[8] + v[9] * v[10] -
         v[11] / v[12] + v[13] * v[14] - v[15] / v[16] + v[17] * v[18] - v[19] / v[20] +
         v[21] * v[22] - v[23] / v[24] + v[25];
}
double NestedIf(const double* v) {
  if (v[0] - v[1] == 0) return v[10];
  if (v[2] - v[3] != 0) return 1;
  if (v[4] * v[5] - v[6] != 0) return 2;
  return v[7] != 0 ? v[8] + v[9] * v[10] : 4;
}
double Sum50(const double* v) {
  double sum = 0;
  for (int i = 0; i < 50; ++i) sum += v[i];
  return sum;
}
double CellReferences(const double* v) { return v[0] * v[1] + v[2] * v[3] - v[4] / v[5]; }

struct ComparedCase {
  const char* name;
  AnsiString (*text)();
  double (*compiled)(const double*);
  const double* values;
};

const ComparedCase kCompared[] = {
    {"arithmetic6", [] { return ArithmeticText(6); }, Arithmetic6, kValues},
    {"arithmetic12", [] { return ArithmeticText(12); }, Arithmetic12, kValues},
    {"arithmetic25", [] { return ArithmeticText(25); }, Arithmetic25, kValues},
    {"nestedIf", [] { return AnsiString("IF(12.5-10,IF(3-3,1,IF(2*2-4,2,IF(1,3+4*5,4))),5)"); },
     NestedIf, kIfValues},
    {"sum50", SumText, Sum50, kValues},
    {"cellReferences", [] { return AnsiString("A1*B1+C1*D1-E1/F1"); }, CellReferences,
     kCellValues},
};

// IF as above, and the cells A1 .. F1.
qel::TExpAnswer ResolveIfAndCells(const qel::WideString& name, int count) {
  qel::TExpAnswer answer;
  if (name.size() == 2 && name[0] >= u'A' && name[0] <= u'F' && name[1] == u'1' && count == 0) {
    answer.Location = &kCellValues[name[0].unicode() - u'A'];
  } else if (name.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0 && count == 3) {
    answer.Value = [](std::span<const Variant> args, Variant& value) {
      value = args[0].ToDouble() != 0 ? args[1] : args[2];
    };
    answer.Real = [](const qel::TExpReals& args) { return args[0] != 0 ? args[1] : args[2]; };
  }
  return answer;
}

void BM_ParsedBesideCompiled(benchmark::State& state) {
  for (int i = 0; i < kValueCount; ++i) kValues[i] = i + 1.5;
  const ComparedCase& c = kCompared[state.range(0)];
  qel::TQelExpression evaluator(nullptr);
  evaluator.OnResolve = ResolveIfAndCells;
  const ParsedFormula formula(evaluator, c.text());
  const double expected = c.compiled(c.values);
  if (std::fabs(formula.Value().ToDouble() - expected) > 1e-9 * std::fabs(expected))
    state.SkipWithError("the parsed formula and the compiled code disagree");
  for (auto _ : state) benchmark::DoNotOptimize(formula.Value());
  state.SetLabel(c.name);
}
BENCHMARK(BM_ParsedBesideCompiled)->DenseRange(0, std::size(kCompared) - 1);

void BM_Compiled(benchmark::State& state) {
  for (int i = 0; i < kValueCount; ++i) kValues[i] = i + 1.5;
  const ComparedCase& c = kCompared[state.range(0)];
  for (auto _ : state) {
    // The values are read again every time, as the parsed formula reads its tree.
    benchmark::DoNotOptimize(c.values);
    benchmark::ClobberMemory();
    benchmark::DoNotOptimize(c.compiled(c.values));
  }
  state.SetLabel(c.name);
}
BENCHMARK(BM_Compiled)->DenseRange(0, std::size(kCompared) - 1);

}  // namespace

BENCHMARK_MAIN();
