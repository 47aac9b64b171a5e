// SPDX-License-Identifier: GPL-3.0-or-later
// Models from strangers through the core and the patched GLPK: nesting as deep
// as glpsol reads and deeper, printf's wide fields, files the model opens,
// reads stopped by the time limit and by the caller, GLPK's text reaching the
// log while the read runs, and the statements after solve;. Each adversarial
// read is followed by a good one on the same thread; ctest gives every test a
// deadline (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model_files.h"
#include "model_guard.h"
#include "text_output.h"

namespace kestrovan {
namespace {

namespace fs = std::filesystem;

class ModelGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kestrovan_model_guard_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "allowed");
        allowed_ = fs::canonical(dir_ / "allowed").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << content;
        return path;
    }

    ModelFileError read(const std::string& path, const ReadRules& rules = {}) {
        NamedModel named;
        log_.clear();
        return readModelFile(ModelFileFormat::MathProg, path, "", rules, named, log_);
    }

    // A small model that reads: what must work after each refusal.
    void expectGoodReadAfter() {
        NamedModel named;
        StringSink log;
        const ModelFileError error =
            readModelFile(ModelFileFormat::MathProg, file("good.mod", "var x >= 1;\nminimize z: x;\nend;\n"), "", {},
                          named, log);
        EXPECT_FALSE(error.failed) << error.message;
        EXPECT_EQ(1u, named.model.ncols);
    }

    static std::string nested(int depth) {
        return "param p := " + std::string(static_cast<std::size_t>(depth), '(') + "1" +
               std::string(static_cast<std::size_t>(depth), ')') + ";\nvar x >= p;\nminimize z: x;\nend;\n";
    }

    static std::string recursive(int depth) {
        const std::string n = std::to_string(depth);
        return "param f{i in 1.." + n + "} := if i = 1 then 1 else f[i-1] + 1;\nvar x >= f[" + n +
               "];\nminimize z: x;\nend;\n";
    }

    fs::path dir_;
    std::string allowed_;
    StringSink log_;
};

// The main thread's 8 MB, as glpsol has: 1,000 levels read (glpsol reads them),
// 100,000 are refused at the stack floor rather than ending the process.
TEST_F(ModelGuardTest, NestingGlpsolReadsIsReadAndDeeperNestingIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        {"parentheses 1000", nested(1000), false},
        {"recursive parameter 1000", recursive(1000), false},
        {"parentheses 100000", nested(100000), true},
        {"recursive parameter 100000", recursive(100000), true},
    };
    for (const Case& c : cases) {
        const ModelFileError error = read(file("deep.mod", c.text));
        EXPECT_EQ(c.refused, error.failed) << c.name << ": " << error.message;
        if (c.refused) {
            EXPECT_EQ("nested too deeply for the translator's stack", error.message) << c.name;
            EXPECT_GT(error.line, 0) << c.name;
        }
        expectGoodReadAfter();
    }
}

// printf with a width or precision beyond GLPK's 1024-byte buffer prints the
// whole field; one beyond the patch's bound is an error in the model.
TEST_F(ModelGuardTest, PrintfFieldsWiderThanGlpksBufferArePrintedWhole) {
    const ModelFileError error =
        read(file("wide.mod", "printf \"%2000d|%.3000f|%3000s|\\n\", 1, 2, \"s\";\nvar x;\nminimize z: x;\nend;\n"));
    ASSERT_FALSE(error.failed) << error.message;
    const std::string expected = std::string(1999, ' ') + "1|2." + std::string(3000, '0') + "|" +
                                 std::string(2999, ' ') + "s|\n";
    EXPECT_NE(std::string::npos, log_.text().find(expected));

    const ModelFileError tooWide = read(file("huge.mod", "printf \"%2000000d\\n\", 1;\nend;\n"));
    EXPECT_TRUE(tooWide.failed);
    EXPECT_EQ(1, tooWide.line);
    EXPECT_EQ("format specifier %2000000d gives a field wider than 1048576 characters", tooWide.message);
    expectGoodReadAfter();
}

TEST(RefuseModelFile, AllowsOnlyRegularFilesInsideTheFolder) {
    const fs::path top = fs::temp_directory_path() / ("kestrovan_refuse_" + std::to_string(::getpid()));
    fs::remove_all(top);
    fs::create_directories(top / "in" / "sub");
    fs::create_directories(top / "out");
    std::ofstream((top / "in" / "data.csv").string()) << "i\n1\n";
    std::ofstream((top / "out" / "secret.csv").string()) << "i\n1\n";
    fs::create_symlink(top / "out" / "secret.csv", top / "in" / "link.csv");
    fs::create_symlink(top / "out" / "none.csv", top / "in" / "dangling.csv");
    fs::create_symlink(top / "out", top / "in" / "dirlink");
    ASSERT_EQ(0, ::mkfifo((top / "in" / "fifo").c_str(), 0600));
    const std::string folder = fs::canonical(top / "in").string();
    const std::string in = (top / "in").string() + "/";
    struct Case {
        std::string fname, mode;
        bool allowed;
    };
    const Case cases[] = {
        {in + "data.csv", "r", true},
        {in + "new.csv", "w", true},
        {in + "sub/new.txt", "a", true},
        {in + "sub/../data.csv", "r", true},
        {in + "../out/secret.csv", "r", false},
        {in + "link.csv", "r", false},
        {in + "dangling.csv", "w", false},
        {in + "dirlink/secret.csv", "w", false},
        {in + "fifo", "r", false},
        {in + "sub", "w", false},
        {in + "missing/x.csv", "w", false},
        {in + "..", "w", false},
        {"/etc/passwd", "r", false},
        {"CSV", "db", false},
    };
    for (const Case& c : cases) {
        const std::string why = refuseModelFile(folder, c.fname, c.mode);
        EXPECT_EQ(c.allowed, why.empty()) << c.fname << " " << c.mode << ": " << why;
    }
    // Without a folder nothing is allowed, and the refusal says how to allow it.
    const std::string why = refuseModelFile("", in + "data.csv", "r");
    EXPECT_EQ("the model may not read '" + in + "data.csv': a model reads and writes no file but the model and data "
              "files given, unless a folder is allowed (--allow-model-files DIR on the command line, "
              "ReadOptions.allowModelFiles in the API)",
              why);
    EXPECT_EQ(folder, resolveFolder(in + "sub/.."));
    EXPECT_EQ("", resolveFolder(in + "data.csv"));
    fs::remove_all(top);
}

// printf > and >>, table OUT and IN: refused by default with the statement's
// line, and inside an allowed folder only.
TEST_F(ModelGuardTest, StatementsOpenFilesOnlyInsideTheAllowedFolder) {
    const std::string inside = allowed_ + "/out.txt", outside = (dir_ / "outside.txt").string();
    const auto model = [](const std::string& statement) {
        return "set S := 1..2;\nvar x >= 0;\nminimize z: x;\n" + statement + "\nend;\n";
    };
    struct Case {
        std::string statement;
        std::string written;  // the file the statement writes, empty for a read
    };
    std::ofstream(allowed_ + "/in.csv") << "i\n1\n2\n";
    std::ofstream((dir_ / "in.csv").string()) << "i\n1\n2\n";
    const Case insideCases[] = {
        {"printf \"a\\n\" > \"" + inside + "\";", inside},
        {"printf \"b\\n\" >> \"" + inside + "\";", inside},
        {"table t {i in S} OUT \"CSV\" \"" + allowed_ + "/t.csv\": i;", allowed_ + "/t.csv"},
        {"set T; table t IN \"CSV\" \"" + allowed_ + "/in.csv\": T <- [i];", ""},
    };
    const Case outsideCases[] = {
        {"printf \"a\\n\" > \"" + outside + "\";", outside},
        {"printf \"b\\n\" >> \"" + outside + "\";", outside},
        {"table t {i in S} OUT \"CSV\" \"" + outside + "\": i;", outside},
        {"set T; table t IN \"CSV\" \"" + (dir_ / "in.csv").string() + "\": T <- [i];", ""},
        {"table t {i in S} OUT \"CSV\" \"" + allowed_ + "/../escape.csv\": i;", (dir_ / "escape.csv").string()},
    };
    ReadRules allowing;
    allowing.modelFilesFolder = (dir_ / "allowed" / ".." / "allowed").string();
    const auto content = [](const std::string& path) {
        std::ifstream in(path);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
    };
    for (const Case& c : insideCases) {
        const std::string before = content(c.written);
        const ModelFileError byDefault = read(file("m.mod", model(c.statement)));
        EXPECT_TRUE(byDefault.failed) << c.statement;
        EXPECT_EQ(4, byDefault.line) << c.statement;
        EXPECT_NE(std::string::npos, byDefault.message.find("the model may not ")) << byDefault.message;
        EXPECT_NE(std::string::npos, byDefault.message.find("--allow-model-files")) << byDefault.message;
        EXPECT_EQ(before, content(c.written)) << c.statement;
        const ModelFileError allowed = read(file("m.mod", model(c.statement)), allowing);
        EXPECT_FALSE(allowed.failed) << c.statement << ": " << allowed.message;
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(c.written)) << c.statement;
        }
    }
    for (const Case& c : outsideCases) {
        const ModelFileError error = read(file("m.mod", model(c.statement)), allowing);
        EXPECT_TRUE(error.failed) << c.statement;
        EXPECT_EQ(4, error.line) << c.statement;
        if (!c.written.empty()) {
            EXPECT_FALSE(fs::exists(c.written)) << c.statement;
        }
    }
    EXPECT_EQ("a\nb\n", content(inside));
    ReadRules missing;
    missing.modelFilesFolder = (dir_ / "none").string();
    const ModelFileError noFolder = read(file("m.mod", model("")), missing);
    EXPECT_TRUE(noFolder.failed);
    EXPECT_NE(std::string::npos, noFolder.message.find("is not a folder")) << noFolder.message;
    expectGoodReadAfter();
}

// Asks to stop once it has seen a line the model printed before its endless
// loop: the line reached the log while the read ran.
class StopAfterLine final : public ReadStop {
public:
    explicit StopAfterLine(const StringSink& log) : log_(log) {}
    const char* stopReason() override {
        ++asked;
        return log_.text().find("before the loop\n") != std::string::npos ? "the caller asked" : nullptr;
    }
    int asked = 0;

private:
    const StringSink& log_;
};

TEST_F(ModelGuardTest, ReadsAreStoppedByTheTimeLimitAndByTheCaller) {
    const std::string endless = file("endless.mod",
                                     "printf \"before the loop\\n\";\nparam N := 2e9;\ncheck {i in 1..N}: i > 0;\n"
                                     "var x;\nminimize z: x;\nend;\n");
    ReadRules limited;
    limited.timeLimit = 0.3;
    const ModelFileError timedOut = read(endless, limited);
    EXPECT_TRUE(timedOut.failed);
    EXPECT_EQ(endless, timedOut.file);
    EXPECT_EQ(3, timedOut.line);
    EXPECT_EQ("reading stopped: the time limit of 0.3 s was reached", timedOut.message);
    expectGoodReadAfter();

    // A set built member by member is stopped too.
    const ModelFileError bigSet =
        read(file("set.mod", "check card(1..2e9 union {0}) > 0;\nvar x;\nminimize z: x;\nend;\n"), limited);
    EXPECT_EQ("reading stopped: the time limit of 0.3 s was reached", bigSet.message);
    expectGoodReadAfter();

    StopAfterLine stop(log_);
    ReadRules stopping;
    stopping.stop = &stop;
    const ModelFileError stopped = read(endless, stopping);
    EXPECT_EQ("reading stopped: the caller asked", stopped.message);
    EXPECT_EQ(3, stopped.line);
    EXPECT_GE(stop.asked, 1);
    expectGoodReadAfter();
}

// A model printing far more than the tail kept: the complaint after it is
// still found, with its place.
TEST_F(ModelGuardTest, TheComplaintAfterAFloodOfOutputIsFound) {
    NullSink log;
    NamedModel named;
    const ModelFileError error = readModelFile(
        ModelFileFormat::MathProg,
        file("flood.mod", "printf {i in 1..200000} \"line %d of the flood\\n\", i;\nprintf \"%g\", 1/0;\nend;\n"), "", {},
        named, log);
    EXPECT_GT(log.bytes(), 4'000'000u);
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(2, error.line);
    EXPECT_EQ("1 / 0; floating-point zero divide", error.message);
}

// GLPK itself failing while it reads (here at a memory limit of 1 MB, as it
// would when memory runs out): one line, GLPK's, told apart from a refusal of
// the file; the next read has GLPK afresh.
TEST_F(ModelGuardTest, GlpkRunningOutOfMemoryIsOneLineAndNoRefusal) {
    const std::string path = file("big.mod", "printf \"started\\n\";\nset S := setof {i in 1..1e7} i;\n"
                                             "check card(S) > 0;\nend;\n");
    glp_mem_limit(1);
    const ModelFileError error = read(path);
    EXPECT_TRUE(error.failed);
    EXPECT_TRUE(error.glpkFailed);
    EXPECT_EQ("glp_alloc: memory allocation limit exceeded", error.message);
    EXPECT_NE(std::string::npos, log_.text().find("started\n"));
    expectGoodReadAfter();
}

// The statements after solve; run with the values given, as glp_mpl_postsolve
// runs them with a solved problem.
class Values final : public AfterRead {
public:
    explicit Values(bool give) : give_(give) {}
    bool solutionFor(const NamedModel& model, SolutionValues& values) override {
        rows = model.model.nrows;
        columns = model.model.ncols;
        if (!give_) return false;
        values.rowPrimal = {0.0, 7.0, 3.0};
        values.rowDual = {0.0, 0.0, 1.5};
        values.columnPrimal = {0.0, 3.0, 4.0};
        values.columnDual = {0.0, 0.25, 0.0};
        return true;
    }
    std::size_t rows = 0, columns = 0;

private:
    bool give_;
};

TEST_F(ModelGuardTest, StatementsAfterSolveRunWithTheValuesGiven) {
    const std::string path = file("post.mod",
                                  "printf \"before\\n\";\nvar x >= 0;\nvar y >= 0;\nminimize z: x + y;\n"
                                  "s.t. c: x >= 3;\nsolve;\nprintf \"x=%g y=%g z=%g c.dual=%g x.dual=%g\\n\", x, y, z, "
                                  "c.dual, x.dual;\nend;\n");
    for (const bool give : {true, false}) {
        Values values(give);
        NamedModel named;
        StringSink log;
        const ModelFileError error =
            readModelFile(ModelFileFormat::MathProg, path, "", {}, named, log, &values);
        EXPECT_FALSE(error.failed) << error.message;
        EXPECT_EQ(2u, values.rows);
        EXPECT_EQ(2u, values.columns);
        EXPECT_EQ(2u, named.model.ncols);
        EXPECT_EQ(give, log.text().find("x=3 y=4 z=7 c.dual=1.5 x.dual=0.25\n") != std::string::npos) << log.text();
        EXPECT_NE(std::string::npos, log.text().find("before\n"));
    }
}

}  // namespace
}  // namespace kestrovan
