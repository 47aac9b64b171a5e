// SPDX-License-Identifier: GPL-3.0-or-later
#include "call.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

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

struct BuildInput {
    const ProblemData* data;
    const MatrixLoad* matrix;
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
        bool built;
        {
            const MatrixLoad matrix = matrixLoad(data.nrows, data.ncols, data.nnz, data.rowIdx.data(),
                                                 data.colIdx.data(), data.entryVal.data());
            const BuildInput input{&data, &matrix};
            built = glpk.run(buildStep, &input);
        }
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
    data = ProblemData{};
    if (!outcome.glpkFailed) closing += kClosingMarker;
    out.write(closing);
    out.flush();
    return outcome;
}

}  // namespace kestrovan
