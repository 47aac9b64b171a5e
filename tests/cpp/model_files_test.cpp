// SPDX-License-Identifier: GPL-3.0-or-later
// GLPK's readers and LP writer through the core: the model as GLPK read it,
// GLPK's place and words for a refused file, and a write read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "model_files.h"
#include "text_output.h"

namespace kestrovan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Unbounded sides come back from the readers as plus or minus infinity, so the expectations below
// compare against it exactly.
class ModelFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins gtest's random seed and the test's own name, so tests and repeated
        // runs do not share files; TearDown removes the folder with everything written into it.
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrovan_model_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        // The unnamed ofstream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned and read.
        std::ofstream(path) << content;
        return path;
    }

    std::filesystem::path dir_;
};

TEST(FindPlaceInText, TakesTheLastComplaintNamingAGivenFile) {
    struct Case {
        const char* text;
        bool found;
        const char* file;
        long line;
        const char* message;
    };
    const std::vector<std::string> files = {"/m/a.mod", "/m/a.dat"};
    const Case cases[] = {
        {"Reading model section from /m/a.mod...\n/m/a.mod:12: syntax error\nContext: x\n", true, "/m/a.mod", 12,
         "syntax error"},
        {"/m/a.dat:3: no value for n\n", true, "/m/a.dat", 3, "no value for n"},
        {"/m/a.mod:: missing number\n/m/a.mod:7: second\n", true, "/m/a.mod", 7, "second"},
        {"/m/a.modx:3: another file\n", false, "", 0, ""},
        {"/m/a.mod:3:no blank\n", false, "", 0, ""},
        {"/m/b.mod:3: not ours\n", false, "", 0, ""},
        {"/m/a.mod:4: last line without its end", true, "/m/a.mod", 4, "last line without its end"},
        // A printf's text before the complaint on its line.
        {"text of a printf/m/a.mod:9: no value for p\nMathProg model processing error\n", true, "/m/a.mod", 9,
         "no value for p"},
        // The error, not the warning before it (a cut-short LP file); a warning alone where there is nothing else.
        {"/m/a.mod:17: warning: missing final end of line\n/m/a.mod:17: missing constraint sense\n", true,
         "/m/a.mod", 17, "missing constraint sense"},
        {"/m/a.mod:17: warning: missing final end of line\n", true, "/m/a.mod", 17,
         "warning: missing final end of line"},
        {"/m/a.mod:2: first\n/m/a.mod:5: second\n", true, "/m/a.mod", 5, "second"},
        {"", false, "", 0, ""},
    };
    // Each expectation prints the case's text, so a failure names the case that broke.
    for (const Case& c : cases) {
        const ModelFileError error = findPlaceInText(c.text, files);
        EXPECT_EQ(c.found, error.failed) << c.text;
        EXPECT_EQ(c.file, error.file) << c.text;
        EXPECT_EQ(c.line, error.line) << c.text;
        EXPECT_EQ(c.message, error.message) << c.text;
    }
}

TEST_F(ModelFilesTest, ReadsAnLpModelWithNamesBoundsAndIntegers) {
    const std::string lp = file("m.lp",
                                "maximize\n profit: 3 x + 2 y - z\n"
                                "subject to\n cap: x + y + z <= 4\n low: x - y >= -2\n eq: y + z = 1\n"
                                "bounds\n x <= 3\n -1 <= z <= 5\n y free\n"
                                "general\n z\nend\n");
    StringSink log;
    NamedModel named;
    // An empty data path and default read rules: the LP format takes a single file.
    const ModelFileError error = readModelFile(ModelFileFormat::Lp, lp, "", {}, named, log);
    ASSERT_FALSE(error.failed) << error.message;
    const SolverModel& m = named.model;
    ASSERT_EQ(3u, m.ncols);
    ASSERT_EQ(3u, m.nrows);
    EXPECT_EQ(7u, m.nnz);
    EXPECT_TRUE(m.maximize);
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), named.columnNames);
    EXPECT_EQ((std::vector<std::string>{"cap", "low", "eq"}), named.rowNames);
    // Every array is 1-based like GLPK's, with slot 0 left at zero; the cost slots hold 3, 2 and
    // -1 for x, y and z in column order.
    EXPECT_EQ((std::vector<double>{0, 3, 2, -1}), m.cost);
    // x keeps the default lower bound of 0, "y free" gives -inf, and z has its own -1.
    EXPECT_EQ((std::vector<double>{0, 0, -kInf, -1}), m.colLower);
    EXPECT_EQ((std::vector<double>{0, 3, kInf, 5}), m.colUpper);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 1}), m.integer);
    // "cap <= 4" has no lower side (-inf), "low >= -2" has no upper side (inf), and the equality
    // puts 1 on both sides.
    EXPECT_EQ((std::vector<double>{0, -kInf, -2, 1}), m.rowLower);
    EXPECT_EQ((std::vector<double>{0, 4, kInf, 1}), m.rowUpper);
    // Every entry once, in the rows and columns the file puts it.
    double sum = 0;
    // Each entry adds value*row*10 + column. For example, -y in row "low" is -1*2*10 + 2 = -18,
    // which the expectation writes as (-1 * 20 + 2).
    for (std::size_t k = 1; k <= m.nnz; ++k) sum += m.entryVal[k] * m.rowIdx[k] * 10 + m.colIdx[k];
    EXPECT_EQ((1 * 10 + 1) + (1 * 10 + 2) + (1 * 10 + 3) + (1 * 20 + 1) + (-1 * 20 + 2) + (1 * 30 + 2) +
                  (1 * 30 + 3),
              sum);
    // GLPK's own reader summary reaches the log sink.
    EXPECT_NE(std::string::npos, log.text().find("3 rows, 3 columns, 7 non-zeros")) << log.text();
}

// The data file sets n to 5, so the objective's constant becomes model.constant rather than a
// column, and the model's printf output is found in the log.
TEST_F(ModelFilesTest, MathProgKeepsTheConstantAndItsOutputGoesToTheLog) {
    const std::string mod = file("m.mod", "param n;\nvar x >= 0;\nminimize o: 2 * x + n;\ns.t. c: x >= 1;\n"
                                          "printf \"n=%d\\n\", n;\nend;\n");
    const std::string dat = file("m.dat", "data;\nparam n := 5;\nend;\n");
    StringSink log;
    NamedModel named;
    const ModelFileError error = readModelFile(ModelFileFormat::MathProg, mod, dat, {}, named, log);
    ASSERT_FALSE(error.failed) << error.message;
    EXPECT_EQ(5.0, named.model.constant);
    EXPECT_EQ("m", named.name);
    EXPECT_NE(std::string::npos, log.text().find("n=5\n")) << log.text();
}

TEST_F(ModelFilesTest, RefusedFilesGiveGlpksPlaceThenTheThreadReadsAgain) {
    struct Case {
        ModelFileFormat format;
        const char* name;
        const char* content;
        long line;
        const char* words;
    };
    const Case cases[] = {
        {ModelFileFormat::Lp, "a.lp", "minimize\n obj: x\nsubject to\n c: x >=\nend\n", 5, "missing right-hand side"},
        {ModelFileFormat::MathProg, "a.mod", "var x;\nminimize o: x +;\nend;\n", 2, "syntax error"},
        {ModelFileFormat::MathProg, "b.mod", "param n;\nvar x >= n;\nminimize o: x;\nend;\n", 3, "no value for n"},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name, c.content);
        StringSink log;
        NamedModel named;
        const ModelFileError error = readModelFile(c.format, path, "", {}, named, log);
        ASSERT_TRUE(error.failed) << c.name;
        EXPECT_EQ(path, error.file);
        EXPECT_EQ(c.line, error.line) << error.message;
        EXPECT_NE(std::string::npos, error.message.find(c.words)) << error.message;
    }
    StringSink log;
    NamedModel named;
    // A good read right after the refusals shows that GLPK on this thread still reads.
    EXPECT_FALSE(readModelFile(ModelFileFormat::Lp, file("ok.lp", "minimize\n obj: x\nsubject to\n c: x >= 1\nend\n"),
                               "", {}, named, log)
                     .failed);
    EXPECT_EQ(1u, named.model.ncols);

    // The same NamedModel is reused for a path that was never written, and the failure carries
    // GLPK's own words.
    const ModelFileError missing = readModelFile(ModelFileFormat::Lp, (dir_ / "none.lp").string(), "", {}, named, log);
    EXPECT_TRUE(missing.failed);
    EXPECT_NE(std::string::npos, missing.message.find("Unable to open")) << missing.message;
}

TEST_F(ModelFilesTest, AWrittenLpFileReadsBackAsTheModel) {
    NamedModel named;
    SolverModel& m = named.model;
    // The arguments are the column count, row count and entry count, as knapsack() in the search
    // tests uses them, and the arrays below are replaced whole with slot 0 at zero.
    m.allocate(2, 2, 3);
    m.colLower = {0, 0, -kInf};
    m.colUpper = {0, 4, kInf};
    m.cost = {0, 1.5, -2};
    m.integer = {0, 1, 0};
    m.rowLower = {0, -kInf, 1};
    m.rowUpper = {0, 6, 1};
    m.rowIdx = {0, 1, 1, 2};
    m.colIdx = {0, 1, 2, 2};
    m.entryVal = {0, 1, 3, 0.25};
    m.constant = 7.5;
    named.name = "two";
    // The second column has an empty name; only the first column's name is checked after the read.
    named.columnNames = {"a", ""};
    named.rowNames = {"obj", "r2"};  // a row named as the objective usually is
    const std::string path = (dir_ / "w.lp").string();
    StringSink log;
    // The model is written and then read back through the same reader, so the checks below test
    // the write and the read together.
    ASSERT_FALSE(writeLpFile(named, path, log).failed);
    NamedModel back;
    ASSERT_FALSE(readModelFile(ModelFileFormat::Lp, path, "", {}, back, log).failed) << log.text();
    EXPECT_EQ(std::vector<double>({0, 1.5, -2}), back.model.cost);
    EXPECT_EQ(std::vector<unsigned char>({0, 1, 0}), back.model.integer);
    EXPECT_EQ("a", back.columnNames[0]);
    EXPECT_EQ((std::vector<std::string>{"obj", "r2"}), back.rowNames);
    // The LP format has no constant term: it goes as a column fixed at 1, which the reader folds back.
    EXPECT_EQ(7.5, back.model.constant);
    // The fixed column that carries the constant does not stay in the model after the read: there
    // are two columns, not three.
    EXPECT_EQ(2u, back.model.ncols);
    EXPECT_NE(std::string::npos, log.text().find("Writing problem data to")) << log.text();
}

}  // namespace
}  // namespace kestrovan
