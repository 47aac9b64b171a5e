// SPDX-License-Identifier: GPL-3.0-or-later
#include "mip_search.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <climits>
#include <cmath>
#include <limits>

namespace kestrovan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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
//
// GLPK's branch and bound has no iteration limit of its own: the callback
// counts the simplex iterations of the problem searched (which go on from the
// relaxation's) at every call and ends the search once they reach the
// caller's limit. A node's LP is not cut short, so the count may pass the
// limit by the iterations of the node's LP under way.
//
// It also keeps the size of the tree (the nodes made so far), hands GLPK the
// caller's MIP start at the first GLP_IHEUR, and tells the caller of each new
// incumbent. GLPK keeps every incumbent in the problem handed to glp_intopt,
// in the model's columns, even when its presolver made the problem searched
// (it turns each one back as it is found), so incumbents are read there.
struct MipProgress {
    const SolverOptions* options;
    glp_prob* model = nullptr;  // the problem handed to glp_intopt
    std::size_t ncols = 0;
    double* point = nullptr;    // MipWorkspace::point
    double mipGap = 0;
    int iterationLimit = -1;  // below 0: none
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    double bound = kNaN;
    double gap = kNaN;
    enum Stop { None, Gap, Time, Iterations, Interrupt, Caller } stop = None;
    double nodes = 0;
    bool startPending = false;
    bool startKept = false;
    bool told = false;  // an incumbent was told, with this objective:
    double toldObjective = 0;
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

// Whether the incumbent GLPK holds is one the caller has not been told of.
// At GLP_IBINGO it is always new. GLPK's own heuristics and the MIP start go
// through glp_ios_heur_sol, which takes a point only if its objective is
// strictly better and calls no GLP_IBINGO: a moved objective tells those.
bool untoldIncumbent(const MipProgress& progress, bool bingo) {
    if (progress.options->mip.incumbent == nullptr || progress.stop == MipProgress::Caller) return false;
    const int status = glp_mip_status(progress.model);
    if (status != GLP_FEAS && status != GLP_OPT) return false;
    return bingo || !progress.told || glp_mip_obj_val(progress.model) != progress.toldObjective;
}

// Tells the caller of GLPK's incumbent; false where the caller asked to stop.
bool tellIncumbent(MipProgress& progress, double bound) {
    const double objective = glp_mip_obj_val(progress.model);
    for (std::size_t j = 1; j <= progress.ncols; ++j)
        progress.point[j] = glp_mip_col_val(progress.model, static_cast<int>(j));
    progress.told = true;
    progress.toldObjective = objective;
    const MipExtras& mip = progress.options->mip;
    if (mip.incumbent(mip.incumbentContext, objective, progress.point + 1, bound)) return true;
    progress.stop = MipProgress::Caller;
    return false;
}

extern "C" void mipCallback(glp_tree* tree, void* info) {
    auto& progress = *static_cast<MipProgress*>(info);
    const int reason = glp_ios_reason(tree);
    int made = 0;
    glp_ios_tree_size(tree, nullptr, nullptr, &made);
    progress.nodes = made;
    if (reason == GLP_IHEUR && progress.startPending) {
        progress.startPending = false;
        const double* start = progress.options->mip.start;
        for (std::size_t j = 1; j <= progress.ncols; ++j) progress.point[j] = start[j - 1];
        progress.startKept = glp_ios_heur_sol(tree, progress.point) == 0;
    }
    if (untoldIncumbent(progress, reason == GLP_IBINGO)) {
        readBound(tree, progress);
        if (!tellIncumbent(progress, progress.bound)) return glp_ios_terminate(tree);
    }
    if (progress.iterationLimit >= 0 && progress.stop == MipProgress::None &&
        glp_get_it_cnt(glp_ios_get_prob(tree)) >= progress.iterationLimit)
        return stopSearch(tree, progress, MipProgress::Iterations);
    const auto now = std::chrono::steady_clock::now();
    if (reason == GLP_IPREPRO) {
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

}  // namespace

int timeLimitMs(double seconds, std::chrono::steady_clock::time_point start) {
    if (seconds <= 0) return INT_MAX;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double left = (seconds - spent) * 1000.0;
    if (left <= 1) return 1;
    return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

MipWorkspace::MipWorkspace(const SolverModel& m, const SolverOptions& o) {
    if (o.mip.start != nullptr || o.mip.incumbent != nullptr) point.assign(m.ncols + 1, 0.0);
}

void branchAndBound(glp_prob* lp, const SolverModel& m, const SolverOptions& o, bool presolve,
                    std::chrono::steady_clock::time_point start, MipWorkspace& work, SolverResult& r) {
    MipProgress progress{&o};
    progress.model = lp;
    progress.ncols = m.ncols;
    progress.point = work.point.data();
    progress.startPending = o.mip.start != nullptr && !presolve && !work.point.empty();
    progress.mipGap = o.mipGap;
    progress.iterationLimit = o.iterationLimit;
    const auto now = std::chrono::steady_clock::now();
    progress.nextCheck = progress.lastNode = now;
    glp_iocp parm;
    glp_init_iocp(&parm);
    parm.msg_lev = o.logOn ? GLP_MSG_ALL : GLP_MSG_OFF;
    parm.tm_lim = timeLimitMs(o.timeLimitSeconds, start);
    if (parm.tm_lim != INT_MAX) {
        progress.deadline = now + std::chrono::milliseconds(parm.tm_lim);
        // GLPK's own limit, checked just before the callback's, comes a little
        // later, so that the callback's ends the search with the bound read.
        parm.tm_lim = parm.tm_lim > INT_MAX - kTimeGraceMs ? INT_MAX - 1 : parm.tm_lim + kTimeGraceMs;
    }
    parm.mip_gap = 0;  // checked by the callback, see MipProgress
    parm.presolve = presolve ? GLP_ON : GLP_OFF;
    const SearchSettings& search = o.search;
    parm.gmi_cuts = search.gomory ? GLP_ON : GLP_OFF;
    parm.mir_cuts = search.mir ? GLP_ON : GLP_OFF;
    parm.cov_cuts = search.cover ? GLP_ON : GLP_OFF;
    parm.clq_cuts = search.clique ? GLP_ON : GLP_OFF;
    parm.br_tech = search.branching;
    parm.bt_tech = search.backtracking;
    parm.fp_heur = search.feasibilityPump ? GLP_ON : GLP_OFF;
    parm.sr_heur = search.rounding ? GLP_ON : GLP_OFF;
    if (search.proximitySeconds > 0) {
        parm.ps_heur = GLP_ON;
        parm.ps_tm_lim = std::max(1, static_cast<int>(std::lround(search.proximitySeconds * 1000.0)));
        // The heuristic runs searches of its own, with no callback of ours and
        // no regard for tm_lim: the caller's time limit bounds it here.
        if (progress.deadline != std::chrono::steady_clock::time_point::max())
            parm.ps_tm_lim = std::min(parm.ps_tm_lim, std::max(1, timeLimitMs(o.timeLimitSeconds, start)));
    }
    parm.cb_func = mipCallback;
    parm.cb_info = &progress;
    int mipRet = glp_intopt(lp, &parm);
    r.iterations = glp_get_it_cnt(lp);
    r.nodes = progress.nodes;
    r.mipStartKept = progress.startKept;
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
    // An incumbent found after the last callback (by GLPK's rounding at the
    // last node, say) is told now, with the bound the search ended on.
    if ((r.status == SolveStatus::Optimal || r.status == SolveStatus::Feasible) && untoldIncumbent(progress, false))
        tellIncumbent(progress, r.bestBound);
}


}  // namespace kestrovan
