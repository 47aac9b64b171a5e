// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input_echo.h"
#include "problem_data.h"

namespace kestrovan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The caller's arrays of one call, 0-based, as the Java side passes them.
struct CallerArrays {
    std::vector<double> obj = {};
    std::vector<std::int32_t> ai = {}, aj = {};
    std::vector<double> amatrix = {}, rhs = {};
    std::vector<std::int8_t> type = {};
    std::vector<double> lb = {}, ub = {};
};

// Filled without validate(): the echo must print whatever it is given.
ProblemData filled(const CallerArrays& a) {
    ProblemData data;
    const InputError error = fillProblemData(data, 0, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub);
    EXPECT_FALSE(error) << error.message;
    return data;
}

// Returns everything writeEcho handed to the sink, joined, so the tests compare the echo's full
// text whatever way it was cut.
std::string echoOf(const ProblemData& data) {
    StringSink sink;
    writeEcho(data, sink);
    return sink.text();
}

// The echo written the plain way, one stream insertion at a time in the
// stream's default state.
std::string referenceEcho(const ProblemData& d) {
    // The classic locale keeps digit grouping and local decimal marks out; default precision and
    // notation give the six-significant-digit general form the echo must match.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The filled arrays are 1-based while the labels count from 0, so OBJ0 is objCoef[1] and OBJ1
    // is objCoef[2].
    for (std::size_t k = 0; k < d.ncols; ++k) out << "OBJ" << k << ": " << d.objCoef[k + 1] << "\n";
    for (std::size_t k = 0; k < d.nnz; ++k)
        out << "Ai: " << d.rowIdx[k + 1] << "   Aj: " << d.colIdx[k + 1] << "   Amatrix" << k << ": "
            << d.entryVal[k + 1] << "\n";
    for (std::size_t k = 0; k < d.nrows; ++k) out << "RHS" << k << ": " << d.rowRhs[k + 1] << "\n";
    for (std::size_t k = 0; k < d.ncols; ++k)
        out << "LB" << k << ": " << d.colLower[k + 1] << "\n" << "UB" << k << ": " << d.colUpper[k + 1] << "\n";
    // The stored type is streamed as a number; the large-model test relies on this agreeing with
    // the echo for every random type byte.
    for (std::size_t k = 0; k < d.nrows; ++k) out << "Type" << k << ": " << d.rowType[k + 1] << "\n";
    return out.str();
}

// Keeps every piece the echo hands over, to check how it is cut.
class ChunkSink final : public TextSink {
public:
    // Each piece is copied into an owned string, since a string_view need not outlive the call
    // that passed it.
    void write(std::string_view text) override { chunks.emplace_back(text); }
    std::vector<std::string> chunks;
};

// A model with `entries` matrix entries on a square grid, every value varied
// and with several significant digits.
ProblemData largeModel(std::size_t entries, std::uint32_t seed) {
    // A seed per size makes each run repeatable while sizes get different values.
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1e7, 1e7);
    std::uniform_int_distribution<int> exponent(-12, 12);
    // Magnitudes from below 1e-5 to about 1e19 with many significant digits, so both notations and
    // six-digit rounding are exercised.
    auto varied = [&] { return value(random) * std::pow(10.0, exponent(random)); };
    // ceil(sqrt(entries)) gives a grid big enough for every entry: 1500 entries give side 39, and
    // 39 * 39 = 1521, so k / side stays below 39. With 0 entries, side is 0 and the model is
    // empty.
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(entries))));
    CallerArrays a;
    for (std::size_t j = 0; j < side; ++j) {
        a.obj.push_back(varied());
        a.lb.push_back(-varied());
        // Every seventh upper bound is infinite, so "inf" appears among the ordinary values.
        a.ub.push_back(j % 7 == 0 ? kInf : varied());
    }
    for (std::size_t i = 0; i < side; ++i) {
        a.rhs.push_back(varied());
        // Random bytes include negative types, which the echo shows as large unsigned values.
        a.type.push_back(static_cast<std::int8_t>(random()));
    }
    for (std::size_t k = 0; k < entries; ++k) {
        // Position (k % side, k / side) is distinct for each k, so the grid has no repeated
        // entries.
        a.ai.push_back(static_cast<std::int32_t>(k % side));
        a.aj.push_back(static_cast<std::int32_t>(k / side));
        a.amatrix.push_back(varied());
    }
    return filled(a);
}

// The documented example: two columns, one equality row, two entries.
ProblemData exampleData() {
    // The 0-based ai and aj below appear in the expected echo as "Ai: 1" and "Aj: 1" and "Aj: 2".
    return filled({.obj = {1.5, 2},
                   .ai = {0, 0},
                   .aj = {0, 1},
                   .amatrix = {1, 1},
                   .rhs = {10},
                   .type = {0},
                   .lb = {0, 0},
                   .ub = {100, 0.25}});
}

TEST(InputEcho, WritesTheDocumentedExampleByteForByte) {
    const ProblemData data = exampleData();
    EXPECT_EQ(echoOf(data),
              "OBJ0: 1.5\n"
              "OBJ1: 2\n"
              "Ai: 1   Aj: 1   Amatrix0: 1\n"
              "Ai: 1   Aj: 2   Amatrix1: 1\n"
              "RHS0: 10\n"
              "LB0: 0\n"
              "UB0: 100\n"
              "LB1: 0\n"
              "UB1: 0.25\n"
              "Type0: 0\n");
}

TEST(InputEcho, LeavesOutEveryBlockWhoseCountIsZero) {
    struct Case {
        const char* name;
        CallerArrays arrays;
        const char* echo;
    };
    const Case cases[] = {
        {"nothing at all", {}, ""},
        {"columns only",
         {.obj = {3, -4}, .lb = {0, -kInf}, .ub = {1, 2}},
         "OBJ0: 3\nOBJ1: -4\nLB0: 0\nUB0: 1\nLB1: -inf\nUB1: 2\n"},
        {"rows only", {.rhs = {7, 8}, .type = {1, 0}}, "RHS0: 7\nRHS1: 8\nType0: 1\nType1: 0\n"},
        {"matrix only", {.ai = {4}, .aj = {5}, .amatrix = {6}}, "Ai: 5   Aj: 6   Amatrix0: 6\n"},
        {"no matrix",
         {.obj = {1}, .rhs = {2}, .type = {3}, .lb = {4}, .ub = {5}},
         "OBJ0: 1\nRHS0: 2\nLB0: 4\nUB0: 5\nType0: 3\n"},
        {"no rows",
         {.obj = {1}, .ai = {0}, .aj = {0}, .amatrix = {9}, .lb = {4}, .ub = {5}},
         "OBJ0: 1\nAi: 1   Aj: 1   Amatrix0: 9\nLB0: 4\nUB0: 5\n"},
        {"no columns",
         {.ai = {0}, .aj = {0}, .amatrix = {9}, .rhs = {2}, .type = {3}},
         "Ai: 1   Aj: 1   Amatrix0: 9\nRHS0: 2\nType0: 3\n"},
    };
    // The echo is rebuilt from every chunk rather than read from a StringSink, so the number of
    // writes can be checked too.
    for (const Case& c : cases) {
        ChunkSink sink;
        writeEcho(filled(c.arrays), sink);
        std::string text;
        for (const std::string& chunk : sink.chunks) text += chunk;
        EXPECT_EQ(text, c.echo) << c.name;
        // An empty echo must make no call to write at all, not even one with an empty piece.
        if (*c.echo == '\0') {
            EXPECT_TRUE(sink.chunks.empty()) << c.name << ": an empty echo writes nothing";
        }
    }
}

TEST(InputEcho, ShowsMatrixIndicesAsTheCallersIndexPlusOne) {
    struct Case {
        std::int32_t ai, aj;
        const char* line;
    };
    // Each caller index is shown plus one in 32 bits: the minimum -2147483648 shows as
    // -2147483647, and the maximum wraps around to -2147483648.
    const Case cases[] = {
        {-1, 0, "Ai: 0   Aj: 1   Amatrix0: 1\n"},
        {0, -1, "Ai: 1   Aj: 0   Amatrix0: 1\n"},
        {-5, -70000, "Ai: -4   Aj: -69999   Amatrix0: 1\n"},
        {std::numeric_limits<std::int32_t>::min(), 0, "Ai: -2147483647   Aj: 1   Amatrix0: 1\n"},
        {std::numeric_limits<std::int32_t>::max(), 65535, "Ai: -2147483648   Aj: 65536   Amatrix0: 1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(echoOf(filled({.ai = {c.ai}, .aj = {c.aj}, .amatrix = {1}})), c.line) << c.ai << ", " << c.aj;
}

TEST(InputEcho, ShowsRowTypesAsUnsigned16BitValues) {
    // Each type byte is shown modulo 65536: -1 gives 65535 and -128 gives 65536 - 128 = 65408.
    const ProblemData data = filled({.rhs = {0, 0, 0, 0, 0}, .type = {-1, -128, 127, 1, 0}});
    EXPECT_EQ(echoOf(data),
              "RHS0: 0\nRHS1: 0\nRHS2: 0\nRHS3: 0\nRHS4: 0\n"
              "Type0: 65535\nType1: 65408\nType2: 127\nType3: 1\nType4: 0\n");
}

TEST(InputEcho, WritesDoublesInTheStreamsDefaultNotation) {
    struct Case {
        double value;
        const char* text;
    };
    // 9.999995e-05 rounds up to 0.0001 at six digits; its exponent is then -4, which keeps fixed
    // notation rather than "1e-04".
    const Case cases[] = {
        {2.0, "2"},           {0.25, "0.25"},         {-0.0, "-0"},          {0.0, "0"},
        {1e-5, "1e-05"},      {0.0001, "0.0001"},     {2e6, "2e+06"},        {123456, "123456"},
        {1234567, "1.23457e+06"}, {999999.5, "1e+06"}, {9.999995e-05, "0.0001"}, {1.0 / 3, "0.333333"},
        {DBL_MAX, "1.79769e+308"}, {DBL_TRUE_MIN, "4.94066e-324"}, {1e100, "1e+100"},
        {kInf, "inf"},        {-kInf, "-inf"},        {kNaN, "nan"},         {-kNaN, "-nan"},
    };
    for (const Case& c : cases) {
        // The same value goes into the objective and both bounds, so each double field's path is
        // checked against one text.
        const ProblemData data = filled({.obj = {c.value}, .lb = {c.value}, .ub = {c.value}});
        const std::string t = c.text;
        EXPECT_EQ(echoOf(data), "OBJ0: " + t + "\nLB0: " + t + "\nUB0: " + t + "\n") << c.text;
    }
}

TEST(InputEcho, PrintsPositionsPast65535AsTheyAre) {
    CallerArrays a;
    // Every entry is in column 0 and row k, so matrix positions and labels run past 65535.
    for (std::int32_t k = 0; k < 70000; ++k) {
        a.ai.push_back(k);
        a.aj.push_back(0);
        a.amatrix.push_back(0.5);
    }
    const std::string echo = echoOf(filled(a));
    EXPECT_NE(echo.find("Ai: 65536   Aj: 1   Amatrix65535: 0.5\n"), std::string::npos);
    EXPECT_NE(echo.find("Ai: 65537   Aj: 1   Amatrix65536: 0.5\n"), std::string::npos);
    const std::string last = "Ai: 70000   Aj: 1   Amatrix69999: 0.5\n";
    ASSERT_GE(echo.size(), last.size());
    EXPECT_EQ(echo.substr(echo.size() - last.size()), last);
    // With no rows or columns, the echo is exactly one line per entry.
    EXPECT_EQ(std::count(echo.begin(), echo.end(), '\n'), 70000);
}

TEST(InputEcho, LargeModelsMatchThePlainWriterInWholeBoundedChunks) {
    // Sizes chosen so the chunk boundaries fall in different blocks and at
    // different places in a line; 70,000 entries also crosses 65,535.
    for (const std::size_t entries : {0u, 1u, 1500u, 1800u, 2100u, 20011u, 70000u, 250000u}) {
        const ProblemData data = largeModel(entries, static_cast<std::uint32_t>(entries) + 1);
        ChunkSink sink;
        writeEcho(data, sink);
        std::string text;
        for (std::size_t c = 0; c < sink.chunks.size(); ++c) {
            const std::string& chunk = sink.chunks[c];
            ASSERT_FALSE(chunk.empty()) << entries << " entries, chunk " << c;
            // A chunk may overshoot kChunk by up to 128 bytes so it can end on a whole line. Only
            // the last chunk may be shorter than kChunk.
            EXPECT_EQ(chunk.back(), '\n') << entries << " entries, chunk " << c << " ends inside a line";
            EXPECT_LE(chunk.size(), EchoWriter::kChunk + 128) << entries << " entries, chunk " << c;
            if (c + 1 < sink.chunks.size()) {
                EXPECT_GE(chunk.size(), EchoWriter::kChunk) << entries << " entries, chunk " << c << " is short";
            }
            text += chunk;
        }
        // The cut pieces, joined, must equal the one-insertion-at-a-time writer for every value.
        EXPECT_EQ(text, referenceEcho(data)) << entries << " entries";
    }
}

TEST(InputEcho, WriterCanBeFlushedAndReusedForAnotherModel) {
    const ProblemData first = largeModel(5000, 7), second = largeModel(300, 8);
    StringSink sink;
    {
        EchoWriter writer(sink);
        writer.write(first);
        writer.flush();
        // After flush the sink already holds the whole first echo, so nothing is held back for the
        // next model.
        EXPECT_EQ(sink.text(), referenceEcho(first));
        // The second model's text follows directly, with nothing left over from the first.
        writer.write(second);
        writer.flush();
    }
    // This is checked after the writer is destroyed, so its destruction must add nothing beyond
    // the two flushed echoes.
    EXPECT_EQ(sink.text(), referenceEcho(first) + referenceEcho(second));
}

}  // namespace
}  // namespace kestrovan
