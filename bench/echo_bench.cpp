// Speed of the input echo. Prints two tables (medians of the timing thread's
// CPU time over repetitions):
//  - formatting one double, by class of value: the echo's formatDouble against
//    std::to_chars(general, 6) and snprintf("%g"), which write the same text;
//  - the echo of the benchmark model (bench_model.h, the model bench/run.sh
//    times), per line: formatted into memory only, written through C's stdio
//    to /dev/null as the library writes it, and a plain std::ostream writer
//    producing the same bytes (checked once per size).
//
//   echo_bench [ROUNDS]
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_model.h"
#include "input_echo.h"
#include "problem_data.h"
#include "text_output.h"

namespace {

using kestrovan::ProblemData;

// Hands the echo's chunks to a C stream, as the library does with stdout.
class FileSink final : public kestrovan::TextSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), file_); }

private:
    std::FILE* file_;
};

// The echo the plain way: one insertion per item, the stream in its default state.
void streamEcho(const ProblemData& d, std::ostream& out) {
    for (std::size_t k = 0; k < d.ncols; ++k) out << "OBJ" << k << ": " << d.objCoef[k + 1] << "\n";
    for (std::size_t k = 0; k < d.nnz; ++k)
        out << "Ai: " << d.rowIdx[k + 1] << "   Aj: " << d.colIdx[k + 1] << "   Amatrix" << k << ": "
            << d.entryVal[k + 1] << "\n";
    for (std::size_t k = 0; k < d.nrows; ++k) out << "RHS" << k << ": " << d.rowRhs[k + 1] << "\n";
    for (std::size_t k = 0; k < d.ncols; ++k)
        out << "LB" << k << ": " << d.colLower[k + 1] << "\n" << "UB" << k << ": " << d.colUpper[k + 1] << "\n";
    for (std::size_t k = 0; k < d.nrows; ++k) out << "Type" << k << ": " << d.rowType[k + 1] << "\n";
}

ProblemData benchData(std::int64_t entries) {
    const auto m = kestrovan::bench::generateModel(entries);
    ProblemData data;
    if (auto error = kestrovan::fillProblemData(data, 3, m.obj, m.ai, m.aj, m.amatrix, m.rhs, m.type, m.lb, m.ub)) {
        std::fprintf(stderr, "model refused: %s\n", error.message.c_str());
        std::exit(1);
    }
    return data;
}

// CPU time of the calling thread: on a shared machine it is far steadier than
// the wall clock, and everything timed here runs on this thread.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median seconds of `work` over `rounds` runs, the candidates taking turns so
// a change of load hits each alike.
std::vector<double> timeInTurns(const std::vector<std::function<void()>>& candidates, int rounds) {
    std::vector<std::vector<double>> runs(candidates.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const double start = threadSeconds();
            candidates[c]();
            runs[c].push_back(threadSeconds() - start);
        }
    std::vector<double> medians;
    for (const auto& r : runs) medians.push_back(median(r));
    return medians;
}

// A million values of one class, with both signs.
std::vector<double> valuesOfClass(int kind) {
    std::mt19937_64 random(static_cast<std::uint64_t>(kind) + 1);
    std::vector<double> values(1'000'000);
    for (double& v : values) {
        switch (kind) {
            case 0:  // integers below 10^6
                v = static_cast<double>(random() % 1'000'000);
                break;
            case 1:  // decimals of up to five significant digits, 0.001 to 99999
                v = static_cast<double>(random() % 100'000) / std::pow(10.0, static_cast<int>(random() % 4));
                break;
            case 2:  // full precision, 1e-3 to 1e6
                v = std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0,
                               static_cast<int>(random() % 30) - 9);
                break;
            default: {  // tiny and huge: 1e-300 to 1e-20 and 1e20 to 1e300, and now and then infinity
                const double scale = std::pow(10.0, static_cast<double>(20 + random() % 280));
                const double m = 1.0 + 9.0 * static_cast<double>(random() >> 11) / 9007199254740992.0;
                v = random() % 16 == 0 ? HUGE_VAL : random() % 2 == 0 ? m * scale : m / scale;
            }
        }
        if (random() % 2 == 0) v = -v;
    }
    return values;
}

void formattingTable(int rounds) {
    const char* classes[] = {"integers < 10^6", "short decimals", "full precision", "tiny and huge, inf"};
    std::printf("formatting one double, ns (median of %d rounds over 10^6 values):\n\n", rounds);
    std::printf("| values | echo's formatDouble | std::to_chars(general, 6) | snprintf %%g |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (int kind = 0; kind < 4; ++kind) {
        const std::vector<double> values = valuesOfClass(kind);
        char text[64];
        std::size_t sink = 0;  // keeps the work from being optimised away
        const auto t = timeInTurns(
            {[&] {
                 for (double v : values) sink += static_cast<std::size_t>(kestrovan::formatDouble(text, text + 64, v) - text);
             },
             [&] {
                 for (double v : values)
                     sink += static_cast<std::size_t>(
                         std::to_chars(text, text + 64, v, std::chars_format::general, 6).ptr - text);
             },
             [&] {
                 for (double v : values) sink += static_cast<std::size_t>(std::snprintf(text, 64, "%g", v));
             }},
            rounds);
        if (sink == 0) std::puts("");
        const double n = static_cast<double>(values.size());
        std::printf("| %s | %.1f | %.1f | %.1f |\n", classes[kind], t[0] * 1e9 / n, t[1] * 1e9 / n, t[2] * 1e9 / n);
    }
}

int echoTable(int rounds) {
    std::FILE* devNull = std::fopen("/dev/null", "w");
    std::ofstream streamOut("/dev/null");
    if (devNull == nullptr || !streamOut) {
        std::fprintf(stderr, "cannot open /dev/null\n");
        return 1;
    }
    std::printf("\nthe echo of the benchmark model, ns per line (median of %d rounds):\n\n", rounds);
    std::printf("| entries | lines | bytes | formatted in memory | through stdio to /dev/null | std::ostream | "
                "stream / echo |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const std::int64_t entries : {10'000, 100'000, 1'000'000}) {
        const ProblemData data = benchData(entries);
        kestrovan::StringSink ours;
        kestrovan::writeEcho(data, ours);
        std::ostringstream theirs;
        streamEcho(data, theirs);
        if (ours.text() != theirs.str()) {
            std::fprintf(stderr, "the echo and the stream writer differ at %lld entries\n",
                         static_cast<long long>(entries));
            return 1;
        }
        const std::size_t bytes = ours.text().size();
        const auto lines = static_cast<double>(std::count(ours.text().begin(), ours.text().end(), '\n'));
        const int reps = entries >= 1'000'000 ? std::max(3, rounds / 3) : rounds;
        const auto t = timeInTurns({[&] {
                                        kestrovan::NullSink sink;
                                        kestrovan::writeEcho(data, sink);
                                    },
                                    [&] {
                                        FileSink sink(devNull);
                                        kestrovan::writeEcho(data, sink);
                                        std::fflush(devNull);
                                    },
                                    [&] {
                                        streamEcho(data, streamOut);
                                        streamOut.flush();
                                    }},
                                   reps);
        std::printf("| %lld | %.0f | %zu | %.1f | %.1f | %.1f | %.2f |\n", static_cast<long long>(entries), lines,
                    bytes, t[0] * 1e9 / lines, t[1] * 1e9 / lines, t[2] * 1e9 / lines, t[2] / t[1]);
    }
    std::fclose(devNull);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    formattingTable(rounds);
    return echoTable(rounds);
}
