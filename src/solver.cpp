// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <vector>
#include <string_view>

#include <glpk.h>

#include "glpk_load.h"
#include "glpk_session.h"
#include "problem_data.h"

namespace kestrovan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a solve step needs; the step itself owns nothing (it runs in GLPK's trap).
struct SolveContext {
    const SolverModel* model;
    const SolverOptions* options;
    SolverResult* result;
    std::chrono::steady_clock::time_point start;
    const MatrixLayout* matrix = nullptr;  // while the problem is built
};

// Branch and bound's bookkeeping, kept by the callback. The bound and the gap
// must be GLPK's final ones, but the search leaves no tree to ask once it ends,
// and asking at every call is dear (glp_ios_best_node walks every active node,
// and GLPK calls back several times per node: done at each call, the walks
// made lseu's search several times slower than glpsol's, see
// docs/cli-performance.md). So the search is ended
// from here, at the one call of each node that comes right after GLPK's own
// checks of the gap and the time limit (GLP_IPREPRO, where the tree is as
// those checks saw it), and the bound and gap are read at that moment: GLPK's
// own gap check is left off and done here instead, with the one walk GLPK
// itself would make, and the time limit is checked here first (GLPK's own,
// a little later, only bounds a node's LP).
struct MipProgress {
    const SolverOptions* options;
    double mipGap = 0;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    double bound = kNaN;
    double gap = kNaN;
    enum Stop { None, Gap, Time, Interrupt } stop = None;
    std::chrono::steady_clock::time_point nextCheck{};
    std::chrono::steady_clock::time_point lastNode{};
};

// The best bound over the active nodes and the relative gap to the incumbent,
// as GLPK computes its own (NaN where there is no incumbent).
void readBound(glp_tree* tree, MipProgress& progress) {
    const int best = glp_ios_best_node(tree);
    if (best == 0) return;
    progress.bound = glp_ios_node_bound(tree, best);
    glp_prob* mip = glp_ios_get_prob(tree);
    if (glp_mip_status(mip) == GLP_FEAS) {
        const double incumbent = glp_mip_obj_val(mip);
        progress.gap = std::fabs(incumbent - progress.bound) / (std::fabs(incumbent) + DBL_EPSILON);
    } else {
        progress.gap = kNaN;
    }
}

void stopSearch(glp_tree* tree, MipProgress& progress, MipProgress::Stop why) {
    readBound(tree, progress);
    progress.stop = why;
    glp_ios_terminate(tree);
}

extern "C" void mipCallback(glp_tree* tree, void* info) {
    auto& progress = *static_cast<MipProgress*>(info);
    const auto now = std::chrono::steady_clock::now();
    if (glp_ios_reason(tree) == GLP_IPREPRO) {
        if (now >= progress.deadline) return stopSearch(tree, progress, MipProgress::Time);
        if (progress.mipGap > 0) {
            readBound(tree, progress);
            if (progress.gap <= progress.mipGap) return stopSearch(tree, progress, MipProgress::Gap);
        } else if (progress.deadline - now <= 2 * (now - progress.lastNode) + std::chrono::milliseconds(10)) {
            // The next node may run past the deadline and GLPK stop inside its
            // LP, with the tree as it is now.
            readBound(tree, progress);
        }
        progress.lastNode = now;
    }
    // A few times a second: the bound so far (for a stop GLPK makes on its own,
    // which the rest does not foresee) and the caller's interrupt, which costs
    // an upcall.
    if (now < progress.nextCheck) return;
    progress.nextCheck = now + std::chrono::milliseconds(50);
    readBound(tree, progress);
    const SolverOptions& options = *progress.options;
    if (options.interrupted != nullptr && options.interrupted(options.interruptContext))
        stopSearch(tree, progress, MipProgress::Interrupt);
}

// How much later than the caller's time limit GLPK's own stops branch and bound.
constexpr int kTimeGraceMs = 200;

int timeLimitMs(double seconds, std::chrono::steady_clock::time_point start) {
    if (seconds <= 0) return INT_MAX;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double left = (seconds - spent) * 1000.0;
    if (left <= 1) return 1;
    return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

void buildStep(glp_prob*& problem, const void* context) {
    const auto& c = *static_cast<const SolveContext*>(context);
    const SolverModel& m = *c.model;
    glp_prob* lp = problem = glp_create_prob();
    glp_set_obj_dir(lp, m.maximize ? GLP_MAX : GLP_MIN);
    if (m.ncols > 0) glp_add_cols(lp, static_cast<int>(m.ncols));
    if (m.nrows > 0) glp_add_rows(lp, static_cast<int>(m.nrows));
    glp_set_obj_coef(lp, 0, m.constant);
    const bool integers = !c.options->relaxIntegers;
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        const int col = static_cast<int>(j);
        glp_set_obj_coef(lp, col, m.cost[j]);
        glp_set_col_bnds(lp, col, boundType(m.colLower[j], m.colUpper[j]), m.colLower[j], m.colUpper[j]);
        if (integers && m.integer[j]) glp_set_col_kind(lp, col, GLP_IV);
    }
    for (std::size_t i = 1; i <= m.nrows; ++i)
        glp_set_row_bnds(lp, static_cast<int>(i), boundType(m.rowLower[i], m.rowUpper[i]), m.rowLower[i],
                         m.rowUpper[i]);
    loadMatrix(lp, *c.matrix);
    glp_sort_matrix(lp);
}

SolveStatus lpStatus(glp_prob* lp, bool stoppedByLimit) {
    switch (glp_get_status(lp)) {
        case GLP_OPT: return SolveStatus::Optimal;
        case GLP_FEAS: return SolveStatus::Feasible;
        case GLP_NOFEAS: return SolveStatus::Infeasible;
        case GLP_UNBND: return SolveStatus::Unbounded;
        default: break;
    }
    if (stoppedByLimit) return SolveStatus::NoSolution;
    // The dual simplex method can end on a basis that is primal feasible but
    // proven dual infeasible: the model is unbounded.
    if (glp_get_prim_stat(lp) == GLP_FEAS && glp_get_dual_stat(lp) == GLP_NOFEAS) return SolveStatus::Unbounded;
    if (glp_get_prim_stat(lp) == GLP_NOFEAS) return SolveStatus::Infeasible;
    return SolveStatus::Undefined;
}

// The point of a basic solution; the duals only where it is optimal (at any
// other basis they are no dual solution).
void readBasicSolution(glp_prob* lp, SolverResult& r, std::size_t ncols, std::size_t nrows, bool duals) {
    r.objective = glp_get_obj_val(lp);
    for (std::size_t j = 0; j < ncols; ++j) {
        r.x[j] = glp_get_col_prim(lp, static_cast<int>(j + 1));
        if (duals) r.reducedCost[j] = glp_get_col_dual(lp, static_cast<int>(j + 1));
    }
    for (std::size_t i = 0; i < nrows; ++i) {
        r.rowActivity[i] = glp_get_row_prim(lp, static_cast<int>(i + 1));
        if (duals) r.rowDual[i] = glp_get_row_dual(lp, static_cast<int>(i + 1));
    }
}

// GLPK's scaling (glp_scale_prob, which its presolvers call too) stops with a
// fatal error ("invalid scale factor") on a matrix with entries near the ends
// of the double range: measured on GLPK 5.0, every matrix with all entries
// within 1e-160 .. 1e153 in magnitude scales, and one with an entry of 1e-170
// or 1e155 may not.
constexpr double kSmallestScaled = 1e-150, kLargestScaled = 1e150;
constexpr double kSmallestForInterior = 1e-300;

bool scalable(const SolverModel& m, double& smallest, double& largest) {
    smallest = kInf;
    largest = 0;
    for (std::size_t k = 1; k <= m.nnz; ++k) {
        const double a = std::fabs(m.entryVal[k]);
        if (a == 0) continue;
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
    }
    return largest == 0 || (smallest >= kSmallestScaled && largest <= kLargestScaled);
}

// Scale factors for a matrix GLPK's scaling cannot take: GLPK's geometric
// mean scaling, worked in logarithms so that nothing overflows, rounded to
// powers of 2 and handed to GLPK as its own would be. Unscaled, such a model
// is no better off: an entry of 1e-300 lies far below the simplex method's
// pivot tolerance, and the method then calls a bounded model unbounded.
// Integer columns keep the factor 1: branch and bound rounds and bounds them
// as GLPK holds them, and a factor this far from 1 would put its integrality
// and bound tolerances on a column 2^150 times larger or smaller (a fuzzed
// model came back with an integer column at -2 below its lower bound of 1).
void scaleInLogarithms(glp_prob* lp, const SolverModel& m, bool integersKept) {
    std::vector<double> rowLog(m.nrows + 1, 0.0), colLog(m.ncols + 1, 0.0);
    std::vector<double> low, high;
    const auto pass = [&](bool rows) {
        std::vector<double>& own = rows ? rowLog : colLog;
        const std::vector<double>& other = rows ? colLog : rowLog;
        low.assign(own.size(), kInf);
        high.assign(own.size(), -kInf);
        for (std::size_t k = 1; k <= m.nnz; ++k) {
            if (m.entryVal[k] == 0) continue;
            const auto i = static_cast<std::size_t>(m.rowIdx[k]), j = static_cast<std::size_t>(m.colIdx[k]);
            const std::size_t line = rows ? i : j;
            const double size = std::log2(std::fabs(m.entryVal[k])) + other[rows ? j : i];
            low[line] = std::min(low[line], size);
            high[line] = std::max(high[line], size);
        }
        for (std::size_t t = 1; t < own.size(); ++t)
            if (low[t] <= high[t] && (rows || !integersKept || m.integer[t] == 0)) own[t] = -(low[t] + high[t]) / 2;
    };
    for (int round = 0; round < 8; ++round) {
        pass(true);
        pass(false);
    }
    const auto factor = [](double log2) { return std::exp2(std::clamp(std::round(log2), -1000.0, 1000.0)); };
    for (std::size_t i = 1; i <= m.nrows; ++i) glp_set_rii(lp, static_cast<int>(i), factor(rowLog[i]));
    for (std::size_t j = 1; j <= m.ncols; ++j) glp_set_sjj(lp, static_cast<int>(j), factor(colLog[j]));
}

// GLPK's own scaling, as glpsol asks for it. An integer column whose factor
// comes out far from 1 (a matrix with entries of very different sizes in its
// column) gets 1 instead, for the reason scaleInLogarithms gives: a fuzzed
// model with an entry of 5e-116 beside one of -17 came back with an integer
// column below its lower bound. The columns of ordinary models keep GLPK's
// factors, so their search stays glpsol's.
void scaleAsGlpsol(glp_prob* lp, const SolverModel& m, bool integersKept) {
    glp_scale_prob(lp, GLP_SF_AUTO);
    if (!integersKept) return;
    constexpr double kFarFromOne = 1e6;
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        if (m.integer[j] == 0) continue;
        const double factor = glp_get_sjj(lp, static_cast<int>(j));
        if (factor > kFarFromOne || factor < 1 / kFarFromOne) glp_set_sjj(lp, static_cast<int>(j), 1.0);
    }
}

// GLPK's LP presolver can take minutes on a row with very many entries; past
// this long the log says so and names the way round it.
constexpr double kSlowPresolveSeconds = 5.0;

// Watches GLPK's log for the presolver's start ("Preprocessing...") and its
// end (the size of the presolved problem, or a verdict) and adds a line when
// presolving took long. Passes every line on unchanged.
class PresolveWatch final : public TextSink {
public:
    explicit PresolveWatch(TextSink& out) : out_(out) {}
    void write(std::string_view text) override {
        out_.write(text);
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1)
            line(text.substr(from, end - from));
    }
    std::unique_lock<std::recursive_mutex> hold() override { return out_.hold(); }
    void flush() override { out_.flush(); }

private:
    void line(std::string_view text) {
        const auto now = std::chrono::steady_clock::now();
        if (text == "Preprocessing...") {
            started_ = now;
            presolving_ = true;
            return;
        }
        const bool ended = text.find("non-zero") != std::string_view::npos || text.find("HAS") != std::string_view::npos ||
                           text.find("PROBLEM") != std::string_view::npos;
        if (!presolving_ || !ended) return;
        presolving_ = false;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        if (seconds <= kSlowPresolveSeconds) return;
        char note[200];
        std::snprintf(note, sizeof note,
                      "Presolving took %.1f s: GLPK's presolver is slow on rows with very many entries; "
                      "presolve off (Options.presolve(false), --no-presolve) avoids it\n",
                      seconds);
        out_.write(note);
    }

    TextSink& out_;
    bool presolving_ = false;
    std::chrono::steady_clock::time_point started_;
};

// What the simplex method needs besides the model: whether to presolve and
// whether the model may be scaled.
struct SimplexPlan {
    bool presolve;
    bool scale;
    bool scaleInLogarithms = false;  // the model is beyond GLPK's scaling
};

// The simplex method as the options ask. Where the presolver finds no
// feasible point (and so leaves no solution behind) the simplex method runs
// again without it, so the status comes from a real basis. Where the dual
// simplex method ends on a basis that is not dual feasible without telling an
// infeasible model from an unbounded one, the primal simplex method goes on
// from that basis and decides, as the primal method alone would have.
int runSimplex(glp_prob* lp, const SolveContext& c, const SimplexPlan& plan) {
    const SolverOptions& o = *c.options;
    const int iterationsBefore = glp_get_it_cnt(lp);
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = o.logOn ? GLP_MSG_ALL : GLP_MSG_OFF;
    parm.meth = o.method == SolveMethod::DualSimplex ? GLP_DUALP : GLP_PRIMAL;
    parm.presolve = plan.presolve ? GLP_ON : GLP_OFF;
    const auto limitsLeft = [&] {
        parm.tm_lim = timeLimitMs(o.timeLimitSeconds, c.start);
        if (o.iterationLimit >= 0)
            parm.it_lim = std::max(0, o.iterationLimit - (glp_get_it_cnt(lp) - iterationsBefore));
    };
    // As glpsol: GLPK's presolver scales and builds a basis for the problem it
    // makes, so the model itself gets them only for a solve without it.
    const auto unpresolved = [&] {
        parm.presolve = GLP_OFF;
        if (plan.scaleInLogarithms)
            scaleInLogarithms(lp, *c.model, !o.relaxIntegers);
        else if (plan.scale)
            scaleAsGlpsol(lp, *c.model, !o.relaxIntegers);
        glp_adv_basis(lp, 0);
    };
    if (!plan.presolve) unpresolved();
    limitsLeft();
    int ret = glp_simplex(lp, &parm);
    if (plan.presolve && (ret == GLP_ENOPFS || ret == GLP_ENODFS)) {
        unpresolved();
        limitsLeft();
        ret = glp_simplex(lp, &parm);
    }
    if (ret == 0 && parm.meth == GLP_DUALP && lpStatus(lp, false) == SolveStatus::Undefined) {
        parm.meth = GLP_PRIMAL;
        limitsLeft();
        ret = glp_simplex(lp, &parm);
    }
    return ret;
}

void solveStep(glp_prob*& problem, const void* context) {
    const auto& c = *static_cast<const SolveContext*>(context);
    const SolverModel& m = *c.model;
    const SolverOptions& o = *c.options;
    SolverResult& r = *c.result;
    glp_prob* lp = problem;

    double smallest = 0, largest = 0;
    const bool fitsScaling = scalable(m, smallest, largest);
    // The interior-point method scales its working model by the reciprocal of
    // each row's and column's largest entry, which overflows (a fatal error)
    // below about 5.6e-309: such a model goes to the simplex method.
    const bool interior = o.method == SolveMethod::Interior && smallest >= kSmallestForInterior;
    if (!r.mip && o.method == SolveMethod::Interior && !interior)
        glp_printf("The matrix has an entry of %g in magnitude, too small for the interior-point method's scaling: "
                   "the model is solved by the simplex method\n",
                   smallest);

    // GLPK's interior-point method refuses a problem without rows or columns.
    if (!r.mip && interior && m.nrows > 0 && m.ncols > 0) {
        glp_iptcp parm;
        glp_init_iptcp(&parm);
        parm.msg_lev = o.logOn ? GLP_MSG_ALL : GLP_MSG_OFF;
        glp_interior(lp, &parm);
        // The method tells an optimum from the rest, but its "no feasible
        // solution" stands for an infeasible and an unbounded model alike.
        if (glp_ipt_status(lp) != GLP_OPT) {
            r.status = SolveStatus::Undefined;
            return;
        }
        r.status = SolveStatus::Optimal;
        r.objective = glp_ipt_obj_val(lp);
        for (std::size_t j = 0; j < m.ncols; ++j) {
            r.x[j] = glp_ipt_col_prim(lp, static_cast<int>(j + 1));
            r.reducedCost[j] = glp_ipt_col_dual(lp, static_cast<int>(j + 1));
        }
        for (std::size_t i = 0; i < m.nrows; ++i) {
            r.rowActivity[i] = glp_ipt_row_prim(lp, static_cast<int>(i + 1));
            r.rowDual[i] = glp_ipt_row_dual(lp, static_cast<int>(i + 1));
        }
        return;
    }

    SimplexPlan plan{o.presolve, o.scale};
    // Scaled even with scaling off: unscaled, the simplex method's answer on
    // such a matrix would be wrong.
    if (!fitsScaling) {
        glp_printf("The matrix has entries from %g to %g in magnitude, beyond what GLPK's scaling can take: "
                   "the model is scaled by powers of 2 in logarithms instead, and solved without the presolver "
                   "(which would scale it GLPK's way)\n",
                   smallest, largest);
        plan = {false, false, true};
    }

    // With the presolver on, GLPK's branch and bound presolves and solves the
    // relaxation itself (as glpsol does by default); otherwise the simplex
    // method solves the relaxation first, which branch and bound then needs.
    if (!r.mip || !plan.presolve) {
        const int ret = runSimplex(lp, c, plan);
        const bool limited = ret == GLP_ETMLIM || ret == GLP_EITLIM;
        const SolveStatus relaxation = lpStatus(lp, limited);
        r.iterations = glp_get_it_cnt(lp);
        if (!r.mip) {
            r.status = relaxation;
            if (relaxation == SolveStatus::Optimal || relaxation == SolveStatus::Feasible)
                readBasicSolution(lp, r, m.ncols, m.nrows, relaxation == SolveStatus::Optimal);
            return;
        }
        if (relaxation != SolveStatus::Optimal) {
            // No branch and bound without an optimal relaxation: the relaxation's
            // verdict holds for the model (a limit there leaves no integer point).
            r.status = relaxation == SolveStatus::Feasible ? SolveStatus::NoSolution : relaxation;
            return;
        }
    }
    MipProgress progress{&o};
    progress.mipGap = o.mipGap;
    const auto now = std::chrono::steady_clock::now();
    progress.nextCheck = progress.lastNode = now;
    glp_iocp parm;
    glp_init_iocp(&parm);
    parm.msg_lev = o.logOn ? GLP_MSG_ALL : GLP_MSG_OFF;
    parm.tm_lim = timeLimitMs(o.timeLimitSeconds, c.start);
    if (parm.tm_lim != INT_MAX) {
        progress.deadline = now + std::chrono::milliseconds(parm.tm_lim);
        // GLPK's own limit, checked just before the callback's, comes a little
        // later, so that the callback's ends the search with the bound read.
        parm.tm_lim = parm.tm_lim > INT_MAX - kTimeGraceMs ? INT_MAX - 1 : parm.tm_lim + kTimeGraceMs;
    }
    parm.mip_gap = 0;  // checked by the callback, see MipProgress
    parm.presolve = plan.presolve ? GLP_ON : GLP_OFF;
    parm.cb_func = mipCallback;
    parm.cb_info = &progress;
    int mipRet = glp_intopt(lp, &parm);
    r.iterations = glp_get_it_cnt(lp);
    if (mipRet == GLP_ESTOP && progress.stop == MipProgress::Gap) mipRet = GLP_EMIPGAP;
    if (mipRet == GLP_ESTOP && progress.stop == MipProgress::Time) mipRet = GLP_ETMLIM;
    // The presolver's verdict on the relaxation, where it found one.
    if (mipRet == GLP_ENOPFS) {
        r.status = SolveStatus::Infeasible;
        return;
    }
    if (mipRet == GLP_ENODFS) {
        r.status = SolveStatus::Unbounded;
        return;
    }
    switch (glp_mip_status(lp)) {
        case GLP_OPT: r.status = SolveStatus::Optimal; break;
        // Stopped at the gap the caller asked for: optimal within it.
        case GLP_FEAS: r.status = mipRet == GLP_EMIPGAP ? SolveStatus::Optimal : SolveStatus::Feasible; break;
        case GLP_NOFEAS: r.status = SolveStatus::Infeasible; break;
        default:
            r.status = mipRet == GLP_ETMLIM || mipRet == GLP_ESTOP ? SolveStatus::NoSolution : SolveStatus::Undefined;
            break;
    }
    if (r.status == SolveStatus::Optimal || r.status == SolveStatus::Feasible) {
        r.objective = glp_mip_obj_val(lp);
        for (std::size_t j = 0; j < m.ncols; ++j) r.x[j] = glp_mip_col_val(lp, static_cast<int>(j + 1));
        for (std::size_t i = 0; i < m.nrows; ++i)
            r.rowActivity[i] = glp_mip_row_val(lp, static_cast<int>(i + 1));
    }
    if (r.status == SolveStatus::Optimal && mipRet == 0) {
        // The tree is empty: the incumbent is proven optimal.
        r.bestBound = r.objective;
        r.gap = 0.0;
    } else if (r.status != SolveStatus::Infeasible) {
        r.bestBound = progress.bound;
        r.gap = r.status == SolveStatus::Optimal || r.status == SolveStatus::Feasible ? progress.gap : kNaN;
    }
}

bool fractional(double bound) { return std::isfinite(bound) && bound != std::floor(bound); }

}  // namespace

void SolverModel::allocate(std::size_t columns, std::size_t rows, std::size_t entries) {
    // Three doubles and a flag per column, two doubles per row, two ints and a
    // double per entry.
    checkWorkingSize(columns, 3 * sizeof(double) + 1, rows, 2 * sizeof(double), entries,
                     2 * sizeof(int) + sizeof(double));
    ncols = columns;
    nrows = rows;
    nnz = entries;
    colLower.assign(ncols + 1, 0.0);
    colUpper.assign(ncols + 1, 0.0);
    cost.assign(ncols + 1, 0.0);
    integer.assign(ncols + 1, 0);
    rowLower.assign(nrows + 1, 0.0);
    rowUpper.assign(nrows + 1, 0.0);
    rowIdx.assign(nnz + 1, 0);
    colIdx.assign(nnz + 1, 0);
    entryVal.assign(nnz + 1, 0.0);
}

ModelFault checkModelSizes(std::size_t columns, std::size_t rows, std::size_t entries) {
    if (columns > kMaxRowsOrCols) return {ModelFault::TooManyColumns, columns, kMaxRowsOrCols};
    if (rows > kMaxRowsOrCols) return {ModelFault::TooManyRows, rows, kMaxRowsOrCols};
    if (entries > kMaxEntries) return {ModelFault::TooManyEntries, entries, kMaxEntries};
    return {};
}

ModelFault checkModel(const SolverModel& m, bool integersKept) {
    if (!std::isfinite(m.constant)) return {ModelFault::ConstantNotFinite, 0, 0, m.constant};
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        const double lower = m.colLower[j], upper = m.colUpper[j];
        if (!std::isfinite(m.cost[j])) return {ModelFault::CostNotFinite, j - 1, 0, m.cost[j]};
        if (std::isnan(lower) || lower == kInf) return {ModelFault::ColumnLowerInvalid, j - 1, 0, lower};
        if (std::isnan(upper) || upper == -kInf) return {ModelFault::ColumnUpperInvalid, j - 1, 0, upper};
        if (lower > upper) return {ModelFault::ColumnBoundsCross, j - 1, 0, lower};
        if (integersKept && m.integer[j]) {
            if (fractional(lower)) return {ModelFault::IntegerBoundFractional, j - 1, 0, lower};
            if (fractional(upper)) return {ModelFault::IntegerBoundFractional, j - 1, 0, upper};
        }
    }
    for (std::size_t i = 1; i <= m.nrows; ++i) {
        const double lower = m.rowLower[i], upper = m.rowUpper[i];
        if (std::isnan(lower) || lower == kInf) return {ModelFault::RowLowerInvalid, i - 1, 0, lower};
        if (std::isnan(upper) || upper == -kInf) return {ModelFault::RowUpperInvalid, i - 1, 0, upper};
        if (lower > upper) return {ModelFault::RowBoundsCross, i - 1, 0, lower};
    }
    const MatrixFault fault =
        findMatrixFault(m.nrows, m.ncols, m.nnz, m.rowIdx.data(), m.colIdx.data(), m.entryVal.data());
    switch (fault.kind) {
        case MatrixFault::None: return {};
        case MatrixFault::RowOutOfRange: return {ModelFault::EntryRowOutOfRange, fault.entry - 1};
        case MatrixFault::ColumnOutOfRange: return {ModelFault::EntryColumnOutOfRange, fault.entry - 1};
        case MatrixFault::NotFinite:
            return {ModelFault::EntryNotFinite, fault.entry - 1, 0, m.entryVal[fault.entry]};
        case MatrixFault::Repeated: return {ModelFault::EntryRepeated, fault.entry - 1, fault.earlier - 1};
    }
    return {};
}

SolverResult solveModel(const SolverModel& model, const SolverOptions& options, TextSink& log) {
    SolverResult result;
    const auto start = std::chrono::steady_clock::now();
    result.mip = false;
    if (!options.relaxIntegers)
        for (std::size_t j = 1; j <= model.ncols && !result.mip; ++j) result.mip = model.integer[j] != 0;
    // Values only where a solution is found; NaN stands for none.
    result.x.assign(model.ncols, kNaN);
    result.rowActivity.assign(model.nrows, kNaN);
    if (!result.mip) {
        result.reducedCost.assign(model.ncols, kNaN);
        result.rowDual.assign(model.nrows, kNaN);
    }
    result.objective = kNaN;
    result.bestBound = kNaN;
    result.gap = kNaN;

    const SolveContext context{&model, &options, &result, start};
    // glp_adv_basis reports whatever the method's settings say: with the log
    // off, its lines go nowhere rather than to the caller's sink.
    NullSink quiet;
    PresolveWatch watched(log);
    TextSink& out = options.logOn ? static_cast<TextSink&>(watched) : quiet;
    {
        GlpkSession glpk(out);
        bool built;
        {
            const MatrixLayout matrix = planMatrixLoad(model.nrows, model.ncols, model.nnz, model.rowIdx.data(),
                                                       model.colIdx.data(), model.entryVal.data());
            SolveContext building = context;
            building.matrix = &matrix;
            built = glpk.run(buildStep, &building);
        }
        if (built) glpk.run(solveStep, &context);
        const std::string rest = glpk.takePartialLine();
        if (!rest.empty()) out.write(rest);
        if (glpk.failed()) {
            result.glpkFailed = true;
            result.glpkError = glpk.error();
        }
    }
    out.flush();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace kestrovan
