// SPDX-License-Identifier: GPL-3.0-or-later
// A model solved for its results: the core of the solver API. Unlike a
// runGLPK call it writes nothing of its own, honours ranges, integer columns,
// maximisation and an objective constant, and hands back status and values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text_output.h"

namespace kestrovan {

// The model, numbered from 1 the way GLPK takes it; slot 0 of every array is
// unused. Infinite bounds mean no bound.
struct SolverModel {
    std::size_t ncols = 0, nrows = 0, nnz = 0;
    std::vector<double> colLower, colUpper, cost;
    std::vector<unsigned char> integer;
    std::vector<double> rowLower, rowUpper;
    std::vector<int> rowIdx, colIdx;
    std::vector<double> entryVal;
    bool maximize = false;
    double constant = 0.0;

    // Sizes every array to its count plus slot 0; throws std::bad_alloc when
    // they cannot be had, also where their size in bytes would not fit.
    void allocate(std::size_t columns, std::size_t rows, std::size_t entries);
};

// Why a model is refused; the Java side names the row or column. Indices are
// 0-based. The kinds are numbered in this order from 0; Solver.java defines the
// numbers as its FAULT_ constants, and solver_entry.cpp checks the two agree.
struct ModelFault {
    enum Kind {
        None,
        TooManyColumns,  // index: the count, other: GLPK's limit
        TooManyRows,
        TooManyEntries,
        CostNotFinite,         // index: column, value: the cost
        ColumnLowerInvalid,    // NaN or +inf; value: the bound
        ColumnUpperInvalid,    // NaN or -inf
        ColumnBoundsCross,     // value: the lower bound
        RowLowerInvalid,
        RowUpperInvalid,
        RowBoundsCross,
        EntryRowOutOfRange,   // index: entry
        EntryColumnOutOfRange,
        EntryNotFinite,       // value: the entry's value
        EntryRepeated,        // index: entry, other: the earlier entry
        IntegerBoundFractional,  // index: column, value: the bound
        ConstantNotFinite,
    };
    Kind kind = None;
    std::size_t index = 0, other = 0;
    double value = 0.0;
    explicit operator bool() const { return kind != None; }
};

// Refuses counts beyond GLPK's limits, before anything is allocated.
ModelFault checkModelSizes(std::size_t columns, std::size_t rows, std::size_t entries);
// Refuses what GLPK would stop on with a fatal error or answer meaninglessly. Integer
// bounds are checked only when the integer columns are kept.
ModelFault checkModel(const SolverModel& model, bool integersKept);

enum class SolveMethod { Simplex = 0, DualSimplex = 1, Interior = 2 };

// What a caller may add to branch and bound (used only where the model is
// solved with integer columns).
struct MipExtras {
    // A point handed to branch and bound as its first incumbent (0-based, one
    // value per column, integer columns integral), or null. The caller has
    // checked it against the model; GLPK does not. The search then runs without
    // GLPK's presolver, whose problem has other columns.
    const double* start = nullptr;
    // Told of each new integer point as branch and bound finds it: the
    // objective (constant included), the point (0-based, the model's columns)
    // and the best bound at that moment (NaN where GLPK has none). Returning
    // false stops the search. Must not throw.
    bool (*incumbent)(void* context, double objective, const double* x, double bestBound) noexcept = nullptr;
    void* incumbentContext = nullptr;
};

// Branch and bound's settings, in GLPK's terms, GLPK's defaults (glp_init_iocp).
struct SearchSettings {
    bool gomory = false, mir = false, cover = false, clique = false;
    int branching = 4;     // GLP_BR_DTH
    int backtracking = 3;  // GLP_BT_BLB
    bool feasibilityPump = false;
    double proximitySeconds = 0;  // 0: off
    bool rounding = true;
    bool mipPresolve = true;  // the MIP presolver, where presolve is on too
};

// The simplex method's settings, GLPK's defaults (glp_init_smcp).
struct SimplexSettings {
    bool steepestEdge = true;
    bool harris = true;
    double primalTolerance = 1e-7, dualTolerance = 1e-7, pivotTolerance = 1e-9;
};

// Whether the settings are ones GLPK takes (it stops the process on others).
bool validSettings(const SearchSettings& search, const SimplexSettings& simplex);

struct SolverOptions {
    SolveMethod method = SolveMethod::Simplex;
    bool presolve = true;
    bool scale = true;  // glp_scale_prob(GLP_SF_AUTO) before the simplex method, as glpsol does
    double timeLimitSeconds = 0;  // 0: none
    int iterationLimit = -1;      // below 0: none
    double mipGap = 0;
    bool relaxIntegers = false;
    bool logOn = false;  // GLPK's messages on (they go to the log sink)
    // Asked now and then during branch and bound; true stops the search with
    // what it has. Must not throw.
    bool (*interrupted)(void* context) noexcept = nullptr;
    void* interruptContext = nullptr;
    // The simplex method's starting basis: the rows' statuses, then the
    // columns' (GLPK's codes), or null for GLPK's advanced basis. The presolver
    // is left out with it: its problem has rows and columns of its own.
    const int* warmStart = nullptr;
    bool ranging = false;  // the sensitivity ranging of an optimal LP
    MipExtras mip;
    SearchSettings search;
    SimplexSettings simplex;
};

// The statuses, in the order of the Java enum Status.
enum class SolveStatus { Optimal = 0, Feasible, Infeasible, Unbounded, NoSolution, Undefined };

struct SolverResult {
    SolveStatus status = SolveStatus::Undefined;
    double objective = 0.0;
    double bestBound = 0.0;  // NaN where none
    double gap = 0.0;        // NaN where none
    int iterations = 0;
    double nodes = 0;  // branch and bound's subproblems (GLPK's tree size, all made); 0 for an LP
    bool mipStartKept = false;  // GLPK took the MIP start as an incumbent
    bool mip = false;
    bool lpPresolved = false, mipPresolved = false;  // which presolvers ran
    double seconds = 0.0;
    std::vector<double> x, reducedCost, rowActivity, rowDual;  // 0-based; duals empty for a MIP
    // An LP's final simplex basis (rows' statuses, then columns'), where
    // basisFilled; and its ranging (ranging.h's layout) where rangingFilled.
    std::vector<int> basis;
    std::vector<double> ranging;
    bool basisFilled = false, rangingFilled = false;
    bool glpkFailed = false;
    std::string glpkError;
};

// Solves a model that passed checkModel on the calling thread, in the C
// locale, with GLPK's text (when on) going to `log` one whole line at a time.
SolverResult solveModel(const SolverModel& model, const SolverOptions& options, TextSink& log);

}  // namespace kestrovan
