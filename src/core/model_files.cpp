// SPDX-License-Identifier: GPL-3.0-or-later
#include "model_files.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <string_view>

#include <glpk.h>

#include "glpk_load.h"
#include "glpk_session.h"

namespace kestrovan {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// How much of GLPK's text is kept for an error message: GLPK's complaint
// comes last, with a few lines of context.
constexpr std::size_t kKeptTail = 64 * 1024;

// Passes GLPK's text on to the caller's log as it comes and keeps the end of
// it, where a reader's or writer's complaint is looked for: a model that
// prints gigabytes holds no more memory than that.
class KeepingSink final : public TextSink {
public:
    explicit KeepingSink(TextSink& log) : log_(log) {}
    void write(std::string_view text) override {
        log_.write(text);
        if (text.size() >= kKeptTail) {
            kept_.assign(text.substr(text.size() - kKeptTail));
            return;
        }
        // Cut back to one tail's length once it holds two, from a line's start.
        if (kept_.size() + text.size() > 2 * kKeptTail) {
            std::size_t from = kept_.size() + text.size() - kKeptTail;
            const std::size_t line = kept_.find('\n', from);
            from = line != std::string::npos ? line + 1 : from;
            kept_.erase(0, from < kept_.size() ? from : kept_.size());
        }
        kept_.append(text);
    }
    void flush() override { log_.flush(); }
    const std::string& kept() const { return kept_; }

private:
    TextSink& log_;
    std::string kept_;
};

// The steps below run inside the session's trap: GLPK calls and plain
// stores only, into memory made before the step. A step writes its results
// into its context, which the caller made writable.
struct ReadContext {
    ModelFileFormat format;
    const char* path;
    const char* dataPath;     // null: none
    int status = 0;           // the reader's return code: 0 when it read the model
    glp_tran* tran = nullptr;  // MathProg's translator, kept for the statements after solve;
};

// The LP format has no objective constant, so the LP writer carries one as a
// column of this name (with a suffix _1, _2... where a column has the name)
// fixed at 1 with the constant as its cost and no matrix entry; the reader
// folds every such column back into the constant. Folding one changes no
// point's objective and no feasible set, whoever wrote the file. Comments are
// never read: GLPK's own writer notes a constant only in one.
constexpr std::string_view kConstantColumn = "kestrovan_objective_constant";

bool constantColumnName(const char* name) {
    if (name == nullptr) return false;
    const std::string_view text(name);
    if (text.substr(0, kConstantColumn.size()) != kConstantColumn) return false;
    const std::string_view suffix = text.substr(kConstantColumn.size());
    if (suffix.empty()) return true;
    if (suffix.size() < 2 || suffix[0] != '_') return false;
    for (const char ch : suffix.substr(1))
        if (ch < '0' || ch > '9') return false;
    return true;
}

void foldConstantColumns(glp_prob* lp) {
    const int n = glp_get_num_cols(lp);
    int* folded = static_cast<int*>(glp_alloc(n + 1, sizeof(int)));
    int count = 0;
    for (int j = 1; j <= n; ++j) {
        if (!constantColumnName(glp_get_col_name(lp, j)) || glp_get_col_type(lp, j) != GLP_FX ||
            glp_get_col_lb(lp, j) != 1.0 || glp_get_col_kind(lp, j) != GLP_CV ||
            glp_get_mat_col(lp, j, nullptr, nullptr) != 0)
            continue;
        glp_set_obj_coef(lp, 0, glp_get_obj_coef(lp, 0) + glp_get_obj_coef(lp, j));
        folded[++count] = j;
    }
    if (count > 0) glp_del_cols(lp, count, folded);
    glp_free(folded);
}

void readStep(glp_prob*& problem, const void* context) {
    auto& c = *static_cast<ReadContext*>(const_cast<void*>(context));
    if (c.format == ModelFileFormat::Lp) {
        problem = glp_create_prob();
        c.status = glp_read_lp(problem, nullptr, c.path);
        if (c.status == 0) foldConstantColumns(problem);
        return;
    }
    c.tran = glp_mpl_alloc_wksp();
    c.status = glp_mpl_read_model(c.tran, c.path, c.dataPath != nullptr);
    if (c.status == 0 && c.dataPath != nullptr) c.status = glp_mpl_read_data(c.tran, c.dataPath);
    if (c.status == 0) c.status = glp_mpl_generate(c.tran, nullptr);
    if (c.status == 0) {
        problem = glp_create_prob();
        glp_mpl_build_prob(c.tran, problem);
    }
}

void freeTranslatorStep(glp_prob*&, const void* context) {
    auto& c = *static_cast<ReadContext*>(const_cast<void*>(context));
    if (c.tran != nullptr) glp_mpl_free_wksp(c.tran);
    c.tran = nullptr;
}

struct PostsolveContext {
    glp_tran* tran;
    const SolutionValues* values;
    int status = 0;
};

void postsolveStep(glp_prob*&, const void* context) {
    auto& c = *static_cast<PostsolveContext*>(const_cast<void*>(context));
    const SolutionValues& v = *c.values;
    const auto data = [](const auto& values) { return values.empty() ? nullptr : values.data(); };
    c.status = glp_mpl_postsolve_values(c.tran, data(v.rowStatus), v.rowPrimal.data(), data(v.rowDual),
                                        data(v.columnStatus), v.columnPrimal.data(), data(v.columnDual));
}

struct SizeContext {
    int rows = 0, columns = 0, entries = 0;
};

void sizeStep(glp_prob*& problem, const void* context) {
    auto& c = *static_cast<SizeContext*>(const_cast<void*>(context));
    c.rows = glp_get_num_rows(problem);
    c.columns = glp_get_num_cols(problem);
    c.entries = glp_get_num_nz(problem);
}

// GLPK's bound pair by bound type, an absent bound infinite.
void boundsOf(int type, double lb, double ub, double& lower, double& upper) {
    lower = type == GLP_LO || type == GLP_DB || type == GLP_FX ? lb : -kInf;
    upper = type == GLP_UP || type == GLP_DB ? ub : type == GLP_FX ? lb : kInf;
}

struct CopyContext {
    SolverModel* model;
    const char** columnNames;  // 1-based, as GLPK's, pointing into the problem
    const char** rowNames;
    const char* name = nullptr;
};

void copyStep(glp_prob*& problem, const void* context) {
    auto& c = *static_cast<CopyContext*>(const_cast<void*>(context));
    glp_prob* lp = problem;
    SolverModel& m = *c.model;
    m.maximize = glp_get_obj_dir(lp) == GLP_MAX;
    m.constant = glp_get_obj_coef(lp, 0);
    std::size_t next = 1;
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        const int col = static_cast<int>(j);
        boundsOf(glp_get_col_type(lp, col), glp_get_col_lb(lp, col), glp_get_col_ub(lp, col), m.colLower[j],
                 m.colUpper[j]);
        m.cost[j] = glp_get_obj_coef(lp, col);
        m.integer[j] = glp_get_col_kind(lp, col) != GLP_CV ? 1 : 0;
        c.columnNames[j] = glp_get_col_name(lp, col);
        // GLPK writes the column's entries from slot 1 of the arrays it gets.
        const int length = glp_get_mat_col(lp, col, m.rowIdx.data() + next - 1, m.entryVal.data() + next - 1);
        for (int k = 0; k < length; ++k) m.colIdx[next + static_cast<std::size_t>(k)] = col;
        next += static_cast<std::size_t>(length);
    }
    for (std::size_t i = 1; i <= m.nrows; ++i) {
        const int row = static_cast<int>(i);
        boundsOf(glp_get_row_type(lp, row), glp_get_row_lb(lp, row), glp_get_row_ub(lp, row), m.rowLower[i],
                 m.rowUpper[i]);
        c.rowNames[i] = glp_get_row_name(lp, row);
    }
    c.name = glp_get_prob_name(lp);
}

std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

// GLPK's own fatal error (out of memory, say): its first line, which names
// what failed; the rest says where in GLPK's source.
ModelFileError glpkFailure(const std::string& text) {
    ModelFileError error;
    error.failed = true;
    error.glpkFailed = true;
    error.message = text.substr(0, text.find('\n'));
    if (error.message.empty()) error.message = "GLPK failed";
    return error;
}

// The values' lengths as the model's.
bool fits(const SolutionValues& v, const SolverModel& m) {
    const auto fitsLength = [](const auto& values, std::size_t count, bool optional) {
        return (optional && values.empty()) || values.size() == count + 1;
    };
    return fitsLength(v.rowPrimal, m.nrows, false) && fitsLength(v.columnPrimal, m.ncols, false) &&
           fitsLength(v.rowDual, m.nrows, true) && fitsLength(v.columnDual, m.ncols, true) &&
           fitsLength(v.rowStatus, m.nrows, true) && fitsLength(v.columnStatus, m.ncols, true);
}

// GLPK's whole text as the message where it named no place.
ModelFileError failure(const std::string& text, const std::vector<std::string>& files) {
    ModelFileError error = findPlaceInText(text, files);
    if (error.failed) return error;
    error.failed = true;
    error.message = text;
    while (!error.message.empty() && (error.message.back() == '\n' || error.message.back() == ' '))
        error.message.pop_back();
    if (error.message.empty()) error.message = "GLPK could not read the file";
    return error;
}

struct WriteContext {
    const NamedModel* named;
    const MatrixLayout* matrix;
    const char* path;
    const char* objectiveName;
    const char* constantName;
    int status = 0;
};

void writeStep(glp_prob*& problem, const void* context) {
    auto& c = *static_cast<WriteContext*>(const_cast<void*>(context));
    const NamedModel& named = *c.named;
    const SolverModel& m = named.model;
    glp_prob* lp = problem = glp_create_prob();
    if (!named.name.empty()) glp_set_prob_name(lp, named.name.c_str());
    glp_set_obj_name(lp, c.objectiveName);
    glp_set_obj_dir(lp, m.maximize ? GLP_MAX : GLP_MIN);
    if (m.ncols > 0) glp_add_cols(lp, static_cast<int>(m.ncols));
    if (m.nrows > 0) glp_add_rows(lp, static_cast<int>(m.nrows));
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        const int col = static_cast<int>(j);
        glp_set_obj_coef(lp, col, m.cost[j]);
        glp_set_col_bnds(lp, col, boundType(m.colLower[j], m.colUpper[j]), m.colLower[j], m.colUpper[j]);
        if (m.integer[j]) glp_set_col_kind(lp, col, GLP_IV);
        if (j <= named.columnNames.size() && !named.columnNames[j - 1].empty())
            glp_set_col_name(lp, col, named.columnNames[j - 1].c_str());
    }
    // The constant as a column (see kConstantColumn), after the model's own.
    if (m.constant != 0) {
        const int col = glp_add_cols(lp, 1);
        glp_set_col_name(lp, col, c.constantName);
        glp_set_col_bnds(lp, col, GLP_FX, 1.0, 1.0);
        glp_set_obj_coef(lp, col, m.constant);
    }
    for (std::size_t i = 1; i <= m.nrows; ++i) {
        const int row = static_cast<int>(i);
        glp_set_row_bnds(lp, row, boundType(m.rowLower[i], m.rowUpper[i]), m.rowLower[i], m.rowUpper[i]);
        if (i <= named.rowNames.size() && !named.rowNames[i - 1].empty())
            glp_set_row_name(lp, row, named.rowNames[i - 1].c_str());
    }
    loadMatrix(lp, *c.matrix);
    c.status = glp_write_lp(lp, nullptr, c.path);
}

// GLPK ends the process on a name it does not take: longer than 255 bytes or
// holding a control character.
bool glpkTakesName(const std::string& name) {
    if (name.size() > 255) return false;
    for (const char ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return false;
    return true;
}

// `base`, or the first of base + separator + 1, 2, ... that none of `taken` is.
std::string firstFreeName(const std::string& base, const char* separator, const std::vector<std::string>& taken) {
    std::string name = base;
    for (int k = 1; std::find(taken.begin(), taken.end(), name) != taken.end(); ++k)
        name = base + separator + std::to_string(k);
    return name;
}

// "obj", unless a row has that name: a name shared with a row would make the
// file mean something else.
std::string objectiveNameFor(const NamedModel& named) { return firstFreeName("obj", "", named.rowNames); }

// kConstantColumn, with the first suffix no column of the model has.
std::string constantColumnFor(const NamedModel& named) {
    return firstFreeName(std::string(kConstantColumn), "_", named.columnNames);
}

}  // namespace

ModelFileError findPlaceInText(const std::string& text, const std::vector<std::string>& files) {
    ModelFileError found, warning;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // The last place in the line: text a printf left before it comes first.
        ModelFileError place;
        for (const std::string& file : files) {
            if (file.empty()) continue;
            for (std::size_t at = line.find(file); at != std::string_view::npos; at = line.find(file, at + 1)) {
                std::size_t next = at + file.size(), digits = 0;
                if (next >= line.size() || line[next] != ':') continue;
                ++next;
                long number = 0;
                while (next < line.size() && line[next] >= '0' && line[next] <= '9' && digits < 12) {
                    number = number * 10 + (line[next] - '0');
                    ++next;
                    ++digits;
                }
                if (digits == 0 || next + 1 >= line.size() || line[next] != ':' || line[next + 1] != ' ') continue;
                place.failed = true;
                place.file = file;
                place.line = number;
                place.message = std::string(line.substr(next + 2));
            }
        }
        if (!place.failed) continue;
        if (place.message.rfind("warning: ", 0) == 0)
            warning = place;
        else
            found = place;
    }
    return found.failed ? found : warning;
}

ModelFileError readModelFile(ModelFileFormat format, const std::string& path, const std::string& dataPath,
                             const ReadRules& rules, NamedModel& out, TextSink& log, AfterRead* after) {
    KeepingSink text(log);
    ModelFileError error;
    bool copied = false;
    ModelGuard guard(rules);
    if (guard.folderMissing())
        return {true, "the folder allowed for the model's files is not a folder: " + rules.modelFilesFolder, path, 0};
    {
        GlpkSession glpk(text);
        ReadContext reading{format, path.c_str(), dataPath.empty() ? nullptr : dataPath.c_str()};
        // MathProg's translator is freed before the session ends on every path, a throw on the
        // way (out of memory for the copy) included.
        struct FreeTranslator {
            GlpkSession& glpk;
            ReadContext& reading;
            ~FreeTranslator() { glpk.run(freeTranslatorStep, &reading); }
        } freeing{glpk, reading};
        SizeContext size;
        if (glpk.run(readStep, &reading) && reading.status == 0) glpk.run(sizeStep, &size);
        if (!glpk.failed() && reading.status == 0) {
            SolverModel& m = out.model;
            m.allocate(static_cast<std::size_t>(size.columns), static_cast<std::size_t>(size.rows),
                       static_cast<std::size_t>(size.entries));
            std::vector<const char*> columnNames(m.ncols + 1, nullptr), rowNames(m.nrows + 1, nullptr);
            CopyContext copying{&m, columnNames.data(), rowNames.data()};
            if (glpk.run(copyStep, &copying)) {
                out.name = orEmpty(copying.name);
                out.columnNames.resize(m.ncols);
                out.rowNames.resize(m.nrows);
                for (std::size_t j = 0; j < m.ncols; ++j) out.columnNames[j] = orEmpty(columnNames[j + 1]);
                for (std::size_t i = 0; i < m.nrows; ++i) out.rowNames[i] = orEmpty(rowNames[i + 1]);
                copied = true;
            }
        }
        // The statements after solve;, while the translator still holds the model.
        int postsolved = 0;
        bool mismatch = false;
        SolutionValues values;
        if (copied && after != nullptr && reading.tran != nullptr && after->solutionFor(out, values)) {
            mismatch = !fits(values, out.model);
            PostsolveContext post{reading.tran, &values};
            guard.restartClock();
            if (!mismatch && glpk.run(postsolveStep, &post)) postsolved = post.status;
        }
        glpk.run(freeTranslatorStep, &reading);
        const std::string rest = glpk.takePartialLine();
        if (!rest.empty()) text.write(rest + "\n");
        if (glpk.failed()) {
            error = glpkFailure(glpk.error());
        } else if (reading.status != 0 || postsolved != 0) {
            error = failure(text.kept(), {path, dataPath});
        } else if (mismatch) {
            error = {true, "the solution's values do not match the model's rows and columns", path, 0};
        }
    }
    text.flush();
    if (error.failed && error.file.empty()) error.file = path;
    return error;
}

ModelFileError writeLpFile(const NamedModel& named, const std::string& path, TextSink& log) {
    for (const auto* names : {&named.columnNames, &named.rowNames})
        for (const std::string& name : *names)
            if (!glpkTakesName(name))
                return {true, "a name longer than 255 bytes or holding a control character: " + name.substr(0, 40),
                        path, 0};
    if (!glpkTakesName(named.name)) return {true, "the model's name is longer than 255 bytes or holds a control character", path, 0};
    const SolverModel& m = named.model;
    const MatrixLayout matrix =
        planMatrixLoad(m.nrows, m.ncols, m.nnz, m.rowIdx.data(), m.colIdx.data(), m.entryVal.data());
    const std::string objectiveName = objectiveNameFor(named);
    const std::string constantName = constantColumnFor(named);
    KeepingSink text(log);
    ModelFileError error;
    {
        GlpkSession glpk(text);
        WriteContext writing{&named, &matrix, path.c_str(), objectiveName.c_str(), constantName.c_str()};
        glpk.run(writeStep, &writing);
        const std::string rest = glpk.takePartialLine();
        if (!rest.empty()) text.write(rest + "\n");
        if (glpk.failed()) error = failure(glpk.error(), {path});
        else if (writing.status != 0) error = failure(text.kept(), {path});
    }
    text.flush();
    if (error.failed && error.file.empty()) error.file = path;
    return error;
}

}  // namespace kestrovan
