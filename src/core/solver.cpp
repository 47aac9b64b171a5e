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

#include "basis.h"
#include "glpk_load.h"
#include "glpk_session.h"
#include "mip_search.h"
#include "point_check.h"
#include "presolve_watch.h"
#include "problem_data.h"
#include "ranging.h"
#include "scaling.h"

namespace kestrovan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

static_assert(SearchSettings{}.branching == GLP_BR_DTH && SearchSettings{}.backtracking == GLP_BT_BLB);

// What a solve step needs; the step itself owns nothing (it runs in GLPK's trap).
struct SolveContext {
    const SolverModel* model;
    const SolverOptions* options;
    SolverResult* result;
    std::chrono::steady_clock::time_point start;
    const MatrixLayout* matrix = nullptr;  // while the problem is built
    MipWorkspace* mipWork = nullptr;
    ScalingWorkspace* scalingWork = nullptr;
    bool* presolved = nullptr;  // set by the solve step: whether the point came from GLPK's presolver
};

// Prints one line to GLPK's log (a C string), in line with GLPK's own text.
void printStep(glp_prob*&, const void* line) { glp_printf("%s", static_cast<const char*>(line)); }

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

// What the simplex method needs besides the model: whether to presolve and
// whether the model may be scaled.
struct SimplexPlan {
    bool presolve;
    bool scale;
    bool scaleInLogarithms = false;  // the model is beyond GLPK's scaling
    // Scale the model and build its basis even with the presolver on, as glpsol
    // does for a MIP's relaxation without the MIP presolver: branch and bound
    // then goes on with the scaled model.
    bool prepareModel = false;
};

// The simplex method as the options ask. Where the presolver finds no
// feasible point (and so leaves no solution behind) the simplex method runs
// again without it, so the status comes from a real basis. Where the dual
// simplex method ends on a basis that is not dual feasible without telling an
// infeasible model from an unbounded one, the primal simplex method goes on
// from that basis and decides, as the primal method alone would have.
// `modelBasis` tells whether the model ends with the basis the method ended on
// (the presolver gives one back only with an optimum).
//
// A caller's starting basis can be ill-conditioned enough (entries of 1e-9
// beside ones of 1, though GLPK factorizes it) that the simplex method cycles
// from it without end: from such a basis it gets warmStartBudget iterations,
// and where they run out without a verdict it starts again from GLPK's
// advanced basis, with a line in the log.
int warmStartBudget(const SolverModel& m) { return static_cast<int>(std::min<std::size_t>(20 * (m.nrows + m.ncols) + 1000, INT_MAX / 2)); }

int runSimplex(glp_prob* lp, const SolveContext& c, const SimplexPlan& plan, bool& modelBasis) {
    const SolverOptions& o = *c.options;
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = o.logOn ? GLP_MSG_ALL : GLP_MSG_OFF;
    parm.meth = o.method == SolveMethod::DualSimplex ? GLP_DUALP : GLP_PRIMAL;
    parm.presolve = plan.presolve ? GLP_ON : GLP_OFF;
    parm.pricing = o.simplex.steepestEdge ? GLP_PT_PSE : GLP_PT_STD;
    parm.r_test = o.simplex.harris ? GLP_RT_HAR : GLP_RT_STD;
    parm.tol_bnd = o.simplex.primalTolerance;
    parm.tol_dj = o.simplex.dualTolerance;
    parm.tol_piv = o.simplex.pivotTolerance;
    const auto limitsLeft = [&] {
        parm.tm_lim = timeLimitMs(o.timeLimitSeconds, c.start);
        // The problem counts every iteration since it was built: the limit covers
        // each run of the solve, a solve again without the presolver included.
        parm.it_lim = o.iterationLimit >= 0 ? std::max(0, o.iterationLimit - glp_get_it_cnt(lp)) : INT_MAX;
    };
    // As glpsol: GLPK's presolver scales and builds a basis for the problem it
    // makes, so the model itself gets them only for a solve without it.
    const auto prepare = [&] {
        if (plan.scaleInLogarithms)
            scaleInLogarithms(lp, *c.model, !o.relaxIntegers, *c.scalingWork);
        else if (plan.scale)
            scaleAsGlpsol(lp, *c.model, !o.relaxIntegers);
        if (o.warmStart != nullptr)
            startFromBasis(lp, o.warmStart);
        else
            glp_adv_basis(lp, 0);
    };
    const auto unpresolved = [&] {
        parm.presolve = GLP_OFF;
        prepare();
    };
    if (!plan.presolve)
        unpresolved();
    else if (plan.prepareModel)
        prepare();
    limitsLeft();
    int ret;
    if (o.warmStart != nullptr && parm.it_lim > warmStartBudget(*c.model)) {
        parm.it_lim = warmStartBudget(*c.model);
        ret = glp_simplex(lp, &parm);
        if (ret == GLP_EITLIM) {
            glp_printf("The simplex method reached no verdict in %d iterations from the starting basis: it starts again "
                       "from GLPK's advanced basis\n",
                       parm.it_lim);
            glp_adv_basis(lp, 0);
            limitsLeft();
            ret = glp_simplex(lp, &parm);
        }
    } else {
        ret = glp_simplex(lp, &parm);
    }
    if (plan.presolve && (ret == GLP_ENOPFS || ret == GLP_ENODFS)) {
        unpresolved();
        limitsLeft();
        ret = glp_simplex(lp, &parm);
    }
    modelBasis = parm.presolve == GLP_OFF || ret == 0;
    *c.presolved = parm.presolve == GLP_ON;
    if (ret == 0 && parm.meth == GLP_DUALP && lpStatus(lp, false) == SolveStatus::Undefined) {
        parm.meth = GLP_PRIMAL;
        limitsLeft();
        ret = glp_simplex(lp, &parm);
    }
    return ret;
}

const char* branchingName(int code) {
    switch (code) {
        case GLP_BR_FFV: return "first";
        case GLP_BR_LFV: return "last";
        case GLP_BR_MFV: return "most-fractional";
        case GLP_BR_DTH: return "driebeck-tomlin";
        default: return "pseudocost";
    }
}

const char* backtrackingName(int code) {
    switch (code) {
        case GLP_BT_DFS: return "depth";
        case GLP_BT_BFS: return "breadth";
        case GLP_BT_BLB: return "best-bound";
        default: return "best-projection";
    }
}

// A line of the log with the settings the solve runs with, as the command line
// names them: the simplex method's where it solves the model or its
// relaxation, branch and bound's for a model with integer columns. Printed
// inside GLPK's trap, with no allocation.
void printSimplexSettings(const SolverOptions& o, bool lpPresolve) {
    const SimplexSettings& x = o.simplex;
    glp_printf("Simplex settings: presolve %s, pricing %s, ratio test %s, primal tolerance %g, dual tolerance %g, pivot "
               "tolerance %g\n",
               lpPresolve ? "on" : "off", x.steepestEdge ? "steepest-edge" : "textbook", x.harris ? "harris" : "textbook",
               x.primalTolerance, x.dualTolerance, x.pivotTolerance);
}

void printSearchSettings(const SolverOptions& o, bool mipPresolve) {
    const SearchSettings& s = o.search;
    char proximity[48] = "off";
    if (s.proximitySeconds > 0) std::snprintf(proximity, sizeof proximity, "%g s", s.proximitySeconds);
    glp_printf("Search settings: MIP presolve %s, cuts%s%s%s%s%s, branching %s, backtracking %s, rounding %s, "
               "feasibility pump %s, proximity search %s\n",
               mipPresolve ? "on" : "off", s.gomory ? " gomory" : "", s.mir ? " mir" : "", s.cover ? " cover" : "",
               s.clique ? " clique" : "", s.gomory || s.mir || s.cover || s.clique ? "" : " none",
               branchingName(s.branching), backtrackingName(s.backtracking), s.rounding ? "on" : "off",
               s.feasibilityPump ? "on" : "off", proximity);
}

void solveStep(glp_prob*& problem, const void* context) {
    const auto& c = *static_cast<const SolveContext*>(context);
    const SolverModel& m = *c.model;
    const SolverOptions& o = *c.options;
    SolverResult& r = *c.result;
    glp_prob* lp = problem;

    double smallest = 0, largest = 0;
    const bool fitsScaling = scalable(m, smallest, largest);
    // A matrix too small for the interior-point method's scaling goes to the
    // simplex method (see kSmallestForInterior).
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

    SimplexPlan plan{o.presolve && o.warmStart == nullptr, o.scale};
    // Scaled even with scaling off: unscaled, the simplex method's answer on
    // such a matrix would be wrong.
    if (!fitsScaling) {
        glp_printf("The matrix has entries from %g to %g in magnitude, beyond what GLPK's scaling can take: "
                   "the model is scaled by powers of 2 in logarithms instead, and solved without the presolver "
                   "(which would scale it GLPK's way)\n",
                   smallest, largest);
        plan = {false, false, true};
    }
    // GLPK takes a MIP start in the columns of the problem it searches: the
    // model's own, so without the presolver, which makes a problem of its own.
    if (r.mip && o.mip.start != nullptr) plan.presolve = false;
    // GLPK's MIP presolver solves the relaxation of its problem with no
    // iteration limit, out of the callback's reach: a limit keeps it off.
    if (r.mip && o.iterationLimit >= 0) plan.presolve = false;
    // GLPK's MIP presolver runs where presolve is on and it is not asked off
    // on its own; asked off, the simplex method solves the relaxation with the
    // LP presolver as presolve says (glpsol --nointopt).
    const bool mipPresolve = r.mip && plan.presolve && o.search.mipPresolve;
    r.mipPresolved = mipPresolve;

    // With the MIP presolver, GLPK's branch and bound presolves and solves the
    // relaxation itself (as glpsol does by default); otherwise the simplex
    // method solves the relaxation first, which branch and bound then needs.
    if (!r.mip || !mipPresolve) {
        if (r.mip) plan.prepareModel = true;
        printSimplexSettings(o, plan.presolve);
        bool modelBasis = false;
        const int ret = runSimplex(lp, c, plan, modelBasis);
        r.lpPresolved = *c.presolved;
        const bool limited = ret == GLP_ETMLIM || ret == GLP_EITLIM;
        const SolveStatus relaxation = lpStatus(lp, limited);
        r.iterations = glp_get_it_cnt(lp);
        if (!r.mip) {
            r.status = relaxation;
            if (relaxation == SolveStatus::Optimal || relaxation == SolveStatus::Feasible)
                readBasicSolution(lp, r, m.ncols, m.nrows, relaxation == SolveStatus::Optimal);
            if (modelBasis) {
                readBasis(lp, r.basis);
                r.basisFilled = true;
            }
            if (o.ranging && relaxation == SolveStatus::Optimal) r.rangingFilled = computeRanging(lp, r.ranging);
            return;
        }
        if (relaxation != SolveStatus::Optimal) {
            // No branch and bound without an optimal relaxation: the relaxation's
            // verdict holds for the model (a limit there leaves no integer point).
            r.status = relaxation == SolveStatus::Feasible ? SolveStatus::NoSolution : relaxation;
            return;
        }
    }
    // Branch and bound then searches the model itself unless the MIP
    // presolver made a problem of its own.
    *c.presolved = mipPresolve;
    printSearchSettings(o, mipPresolve);
    branchAndBound(lp, m, o, mipPresolve, c.start, *c.mipWork, r);
}

bool fractional(double bound) { return std::isfinite(bound) && bound != std::floor(bound); }

bool hasPoint(SolveStatus status) { return status == SolveStatus::Optimal || status == SolveStatus::Feasible; }

// Forgets the values of a solve, before the next one or where its point is refused.
void clearValues(SolverResult& r) {
    std::fill(r.x.begin(), r.x.end(), kNaN);
    std::fill(r.rowActivity.begin(), r.rowActivity.end(), kNaN);
    std::fill(r.reducedCost.begin(), r.reducedCost.end(), kNaN);
    std::fill(r.rowDual.begin(), r.rowDual.end(), kNaN);
    std::fill(r.ranging.begin(), r.ranging.end(), kNaN);
    r.basisFilled = r.rangingFilled = false;
    r.objective = r.bestBound = r.gap = kNaN;
}

// Checks the point of a solve that found one against the model. A point from
// GLPK's presolver that breaks it is found again without the presolver; a
// point that still breaks it is no solution: the status becomes Undefined and
// the values NaN. Each step is told in the log.
void verifyPoint(GlpkSession& glpk, const SolveContext& context, bool presolved, PointCheckWork& work) {
    SolverResult& r = *context.result;
    if (!hasPoint(r.status)) return;
    PointFault fault = checkPoint(*context.model, r.x.data(), r.mip, work);
    if (!fault) return;
    if (presolved) {
        // One line a print: the log hands on GLPK's text a whole line at a time.
        const std::string faultLine = describePointFault(fault);
        glpk.run(printStep, faultLine.c_str());
        glpk.run(printStep, "The point came from GLPK's presolver: the model is solved again without it\n");
        SolverOptions again = *context.options;
        again.presolve = false;
        bool presolvedAgain = false;
        SolveContext second = context;
        second.options = &again;
        second.presolved = &presolvedAgain;
        clearValues(r);
        if (!glpk.run(solveStep, &second) || !hasPoint(r.status)) return;
        fault = checkPoint(*context.model, r.x.data(), r.mip, work);
        if (!fault) return;
    }
    const std::string faultLine = describePointFault(fault);
    glpk.run(printStep, faultLine.c_str());
    glpk.run(printStep, "No solution is reported: the status is undefined\n");
    r.status = SolveStatus::Undefined;
    clearValues(r);
}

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
        result.basis.assign(model.nrows + model.ncols, 0);
        if (options.ranging) result.ranging.assign((model.nrows + model.ncols) * kRangingStride, kNaN);
    }
    result.objective = kNaN;
    result.bestBound = kNaN;
    result.gap = kNaN;

    MipWorkspace mipWork(model, options);
    ScalingWorkspace scalingWork(model);
    PointCheckWork checkWork(model.nrows);
    bool presolved = false;
    SolveContext context{&model, &options, &result, start};
    context.mipWork = &mipWork;
    context.scalingWork = &scalingWork;
    context.presolved = &presolved;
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
        if (built && glpk.run(solveStep, &context)) verifyPoint(glpk, context, presolved, checkWork);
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

namespace kestrovan {

bool validSettings(const SearchSettings& search, const SimplexSettings& simplex) {
    const auto tolerance = [](double t) { return t > 0.0 && t < 1.0; };
    return search.branching >= GLP_BR_FFV && search.branching <= GLP_BR_PCH && search.backtracking >= GLP_BT_DFS &&
           search.backtracking <= GLP_BT_BPH && search.proximitySeconds >= 0 &&
           search.proximitySeconds * 1000.0 <= INT_MAX && tolerance(simplex.primalTolerance) &&
           tolerance(simplex.dualTolerance) && tolerance(simplex.pivotTolerance);
}

}  // namespace kestrovan
