// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the input echo. Prints two tables in Markdown (medians of the
// timing thread's CPU time over repetitions):
//  - formatting one double, by class of value: the echo's formatDouble against
//    std::to_chars(general, 6) (what the echo used before) and snprintf("%g"),
//    which write the same text;
//  - the echo of the documented example and of the benchmark model
//    (bench_model.h, the model bench/run.sh times), per line, written through
//    C's stdio to /dev/null as the library writes it: the writer as it was
//    before the tuning against the current one, and the current one formatting
//    into memory only. Both produce what a plain std::ostream writer produces
//    (checked once per model).
//
//   echo_bench [ROUNDS]
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The echo writer as it was before the echo was tuned (up to commit 4dc9b77),
// kept here to measure what the tuning bought: every double through
// std::to_chars(general, 6), every number through its own call that reads and
// writes the fill level in memory, and a 64 KiB buffer cleared for every echo.
class PreviousEchoWriter {
public:
    explicit PreviousEchoWriter(kestrovan::TextSink& sink) : sink_(sink), buffer_(kChunk + 128, '\0') {}
    ~PreviousEchoWriter() { flush(); }

    void write(const ProblemData& d) {
        for (std::size_t k = 0; k < d.ncols; ++k) line("OBJ", k, d.objCoef[k + 1]);
        for (std::size_t k = 0; k < d.nnz; ++k) {
            literal("Ai: ");
            number(static_cast<long long>(d.rowIdx[k + 1]));
            literal("   Aj: ");
            number(static_cast<long long>(d.colIdx[k + 1]));
            literal("   Amatrix");
            number(k);
            literal(": ");
            number(d.entryVal[k + 1]);
            endLine();
        }
        for (std::size_t k = 0; k < d.nrows; ++k) line("RHS", k, d.rowRhs[k + 1]);
        for (std::size_t k = 0; k < d.ncols; ++k) {
            line("LB", k, d.colLower[k + 1]);
            line("UB", k, d.colUpper[k + 1]);
        }
        for (std::size_t k = 0; k < d.nrows; ++k) {
            literal("Type");
            number(k);
            literal(": ");
            number(static_cast<std::size_t>(d.rowType[k + 1]));
            endLine();
        }
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;

    void flush() {
        if (used_ == 0) return;
        sink_.write(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }
    void line(std::string_view name, std::size_t k, double value) {
        literal(name);
        number(k);
        literal(": ");
        number(value);
        endLine();
    }
    void literal(std::string_view text) {
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }
    template <typename Number>
    void number(Number value) {
        used_ = static_cast<std::size_t>(
            std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value).ptr - buffer_.data());
    }
    void number(double value) {
        char* const at = buffer_.data() + used_;
        char* end;
        if (std::isnan(value)) {
            const char* text = std::signbit(value) ? "-nan" : "nan";
            end = std::copy(text, text + std::strlen(text), at);
        } else {
            end = std::to_chars(at, buffer_.data() + buffer_.size(), value, std::chars_format::general, 6).ptr;
        }
        used_ = static_cast<std::size_t>(end - buffer_.data());
    }
    void endLine() {
        buffer_[used_++] = '\n';
        if (used_ >= kChunk) flush();
    }

    kestrovan::TextSink& sink_;
    std::string buffer_;
    std::size_t used_ = 0;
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

// The documented example: two columns, one equality row, two entries.
ProblemData exampleData() {
    ProblemData data;
    const std::vector<double> obj{1.5, 2}, amatrix{1, 1}, rhs{10}, lb{0, 0}, ub{100, 0.25};
    const std::vector<std::int32_t> ai{0, 0}, aj{0, 1};
    const std::vector<std::int8_t> type{0};
    if (kestrovan::fillProblemData(data, 3, obj, ai, aj, amatrix, rhs, type, lb, ub)) std::exit(1);
    return data;
}

int echoTable(int rounds) {
    std::FILE* devNull = std::fopen("/dev/null", "w");
    if (devNull == nullptr) {
        std::fprintf(stderr, "cannot open /dev/null\n");
        return 1;
    }
    std::printf("\nthe echo through C's stdio to /dev/null, before and after the tuning, ns per line (median of %d "
                "rounds; the example's echo repeated 10^5 times per round):\n\n",
                rounds);
    std::printf("| model | lines | bytes | before | after | before / after | after, formatting only |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const std::int64_t entries : {0, 10'000, 100'000, 1'000'000}) {
        const ProblemData data = entries == 0 ? exampleData() : benchData(entries);
        kestrovan::StringSink ours, previous;
        kestrovan::writeEcho(data, ours);
        { PreviousEchoWriter(previous).write(data); }
        std::ostringstream plain;
        streamEcho(data, plain);
        if (ours.text() != plain.str() || previous.text() != plain.str()) {
            std::fprintf(stderr, "the echo writers differ at %lld entries\n", static_cast<long long>(entries));
            return 1;
        }
        const std::size_t bytes = ours.text().size();
        const auto lines = static_cast<double>(std::count(ours.text().begin(), ours.text().end(), '\n'));
        const int reps = entries >= 1'000'000 ? std::max(3, rounds / 3) : rounds;
        const int echoes = entries == 0 ? 100'000 : 1;
        const auto t = timeInTurns({[&] {
                                        for (int e = 0; e < echoes; ++e) {
                                            FileSink sink(devNull);
                                            PreviousEchoWriter(sink).write(data);
                                        }
                                        std::fflush(devNull);
                                    },
                                    [&] {
                                        for (int e = 0; e < echoes; ++e) {
                                            FileSink sink(devNull);
                                            kestrovan::writeEcho(data, sink);
                                        }
                                        std::fflush(devNull);
                                    },
                                    [&] {
                                        for (int e = 0; e < echoes; ++e) {
                                            kestrovan::NullSink sink;
                                            kestrovan::writeEcho(data, sink);
                                        }
                                    }},
                                   reps);
        const double perLine = 1e9 / (lines * echoes);
        const std::string model = entries == 0 ? "the example (selector 3's small call)"
                                                : "benchmark, " + std::to_string(entries) + " entries";
        std::printf("| %s | %.0f | %zu | %.1f | %.1f | %.2f | %.1f |\n", model.c_str(), lines, bytes, t[0] * perLine,
                    t[1] * perLine, t[0] / t[1], t[2] * perLine);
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
