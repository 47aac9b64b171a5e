// SPDX-License-Identifier: GPL-3.0-or-later
#include "call.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "glpk_environment.h"
#include "glpk_session.h"
#include "input_echo.h"

namespace kestrovan {

namespace {

// Writes the echo on its own thread, as one block held against other writers.
// The writer and its buffer are made on the calling thread; what the thread
// throws (a sink that fails) is kept and thrown again by rethrowIfFailed().
class ConcurrentEcho {
public:
    ConcurrentEcho(const ProblemData& data, TextSink& out)
        : writer_(out), thread_([this, &data, &out] {
              try {
                  auto hold = out.hold();
                  writer_.write(data);
                  writer_.flush();
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ~ConcurrentEcho() { join(); }
    ConcurrentEcho(const ConcurrentEcho&) = delete;
    ConcurrentEcho& operator=(const ConcurrentEcho&) = delete;

    void join() noexcept {
        if (thread_.joinable()) thread_.join();
    }
    void rethrowIfFailed() {
        join();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    EchoWriter writer_;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once everything it uses exists
};

void setColumnBounds(glp_prob* lp, int j, double lower, double upper) {
    glp_set_col_bnds(lp, j, boundType(lower, upper), lower, upper);
}

void setRowBounds(glp_prob* lp, int i, std::uint16_t type, double rhs) {
    if (type == 0)
        glp_set_row_bnds(lp, i, GLP_FX, rhs, 0.0);
    else if (std::isinf(rhs))  // bounded above by +inf: no bound at all
        glp_set_row_bnds(lp, i, GLP_FR, 0.0, 0.0);
    else
        glp_set_row_bnds(lp, i, GLP_UP, 0.0, rhs);
}

struct BuildInput {
    const ProblemData* data;
    const MatrixLayout* matrix;
};

void buildStep(glp_prob*& problem, const void* input) {
    const auto& in = *static_cast<const BuildInput*>(input);
    problem = buildProblem(*in.data, *in.matrix);
}

// The advanced basis is the first GLPK call that writes; then the method.
void methodStep(glp_prob*& problem, const void* data) {
    glp_adv_basis(problem, 0);
    switch (static_cast<const ProblemData*>(data)->selector) {
        case 0: glp_simplex(problem, nullptr); break;
        case 1: glp_interior(problem, nullptr); break;
        default: break;
    }
}

}  // namespace

glp_prob* buildProblem(const ProblemData& d, const MatrixLayout& layout) {
    glp_prob* lp = glp_create_prob();
    glp_set_prob_name(lp, "TARVEK");
    glp_set_obj_dir(lp, GLP_MIN);
    // GLPK takes adding no columns or no rows as misuse.
    if (d.ncols > 0) glp_add_cols(lp, static_cast<int>(d.ncols));
    if (d.nrows > 0) glp_add_rows(lp, static_cast<int>(d.nrows));
    glp_set_obj_name(lp, "OBJ");
    for (std::size_t j = 1; j <= d.ncols; ++j) glp_set_obj_coef(lp, static_cast<int>(j), d.objCoef[j]);
    for (std::size_t i = 1; i <= d.nrows; ++i) setRowBounds(lp, static_cast<int>(i), d.rowType[i], d.rowRhs[i]);
    for (std::size_t j = 1; j <= d.ncols; ++j)
        setColumnBounds(lp, static_cast<int>(j), d.colLower[j], d.colUpper[j]);
    loadMatrix(lp, layout);
    return lp;
}

void CallWorkspace::release() {
    data.release();
    if (capacityBytes(typeBytes) > kKeptWorkingBytes)
        typeBytes = {};
    else
        typeBytes.clear();
}

CallWorkspace& threadCallWorkspace() {
    thread_local CallWorkspace workspace;
    return workspace;
}

std::size_t echoLines(const ProblemData& d) { return 3 * d.ncols + d.nnz + 2 * d.nrows; }

CallOutcome runCall(ProblemData& data, TextSink& out) {
    std::optional<ConcurrentEcho> echo;
    if (echoLines(data) >= kConcurrentEchoLines) {
        try {
            echo.emplace(data, out);
        } catch (const std::system_error&) {
            // No thread to be had: the echo is written here instead.
        }
    }
    if (!echo) {
        auto hold = out.hold();
        writeEcho(data, out);
    }

    CallOutcome outcome;
    std::string closing;
    {
        GlpkSession glpk(out);
        // Building the problem writes nothing, so a large echo runs beside it;
        // the echo is complete before the basis writes GLPK's first line.
        // The layout's arrays stay on the thread for its next call.
        thread_local MatrixLayout matrix;
        planMatrixLoad(matrix, data.nrows, data.ncols, data.nnz, data.rowIdx.data(), data.colIdx.data(),
                       data.entryVal.data());
        const BuildInput input{&data, &matrix};
        const bool built = glpk.run(buildStep, &input);
        if (matrix.capacityBytes() > kKeptWorkingBytes) matrix = MatrixLayout{};
        if (echo) echo->rethrowIfFailed();
        if (built) glpk.run(methodStep, &data);
        closing = glpk.takePartialLine();
        if (glpk.failed()) {
            outcome = {true, glpk.error()};
        } else if (data.selector == 2) {
            closing += kUnsupportedNotice;
        }
    }  // the problem is deleted and GLPK's hooks removed here
    if (echo) echo->rethrowIfFailed();
    data.release();
    if (!outcome.glpkFailed) closing += kClosingMarker;
    out.write(closing);
    out.flush();
    return outcome;
}

CallOutcome runCallWhereGlpkIsFree(ProblemData& data, TextSink& out) {
    if (!glpkInUse() && !glpkHoldsProblems()) return runCall(data, out);
    CallOutcome outcome;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            outcome = runCall(data, out);
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure) std::rethrow_exception(failure);
    return outcome;
}

}  // namespace kestrovan
