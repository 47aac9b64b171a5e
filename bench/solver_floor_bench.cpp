// SPDX-License-Identifier: GPL-3.0-or-later
// The solver benchmark's floor: only GLPK's calls for the work a Java program
// asks of the solver API (build the problem, scale, advanced basis, primal
// simplex, read every column's value and every row's dual, delete), from
// arrays already in memory. The figures are appended to the result file:
//   solverfloor ENTRIES ITERATIONS OBJECTIVE NS...
//
//   solver_floor_bench ENTRIES WARMUP REPS RESULTS
//
// With a file instead of a size it times glpsol's own steps after reading an
// MPS file with GLPK's reader (scale, advanced basis, primal simplex), each
// on a fresh copy of the problem read once:
//   glpsolsteps NAME ITERATIONS OBJECTIVE NS...
//
//   solver_floor_bench FILE.mps WARMUP REPS RESULTS
#include <glpk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "solver_bench_model.h"

namespace {

using kestrovan::bench::LpModel;

// glpsol's steps for an LP, and the solver API's with the presolver off:
// scale, advanced basis, primal simplex with messages off. True if optimal.
bool solveAsGlpsol(glp_prob* lp) {
    glp_scale_prob(lp, GLP_SF_AUTO);
    glp_adv_basis(lp, 0);
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    return glp_simplex(lp, &parm) == 0 && glp_get_status(lp) == GLP_OPT;
}

struct Outcome {
    int iterations = 0;
    double objective = 0;
    double checksum = 0;
};

Outcome solveOnce(const LpModel& m, const std::vector<int>& ia, const std::vector<int>& ja,
                  const std::vector<double>& ar, std::vector<double>& x, std::vector<double>& dual) {
    glp_prob* lp = glp_create_prob();
    glp_set_obj_dir(lp, GLP_MIN);
    glp_add_cols(lp, m.ncols);
    glp_add_rows(lp, m.nrows);
    for (int j = 1; j <= m.ncols; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        glp_set_obj_coef(lp, j, m.cost[k]);
        glp_set_col_bnds(lp, j, GLP_DB, m.colLower[k], m.colUpper[k]);
    }
    for (int i = 1; i <= m.nrows; ++i) glp_set_row_bnds(lp, i, GLP_UP, 0.0, m.rowUpper[static_cast<std::size_t>(i - 1)]);
    glp_load_matrix(lp, static_cast<int>(ar.size() - 1), ia.data(), ja.data(), ar.data());
    if (!solveAsGlpsol(lp)) {
        std::fprintf(stderr, "the floor did not solve the model\n");
        std::exit(1);
    }
    Outcome o;
    o.iterations = glp_get_it_cnt(lp);
    o.objective = glp_get_obj_val(lp);
    for (int j = 1; j <= m.ncols; ++j) x[static_cast<std::size_t>(j - 1)] = glp_get_col_prim(lp, j);
    for (int i = 1; i <= m.nrows; ++i) dual[static_cast<std::size_t>(i - 1)] = glp_get_row_dual(lp, i);
    for (double v : x) o.checksum += v;
    for (double v : dual) o.checksum += v;
    glp_delete_prob(lp);
    return o;
}

// glpsol's steps on a copy of the problem read from an MPS file; the copy is
// made before the clock starts.
int netlib(const char* file, int warmup, int reps, const char* results) {
    glp_prob* read = glp_create_prob();
    if (glp_read_mps(read, GLP_MPS_FILE, nullptr, file) != 0) {
        std::fprintf(stderr, "GLPK could not read %s\n", file);
        return 1;
    }
    std::vector<long long> times;
    int iterations = 0;
    double objective = 0;
    for (int r = 0; r < warmup + reps; ++r) {
        glp_prob* lp = glp_create_prob();
        glp_copy_prob(lp, read, GLP_OFF);
        const auto start = std::chrono::steady_clock::now();
        if (!solveAsGlpsol(lp)) {
            std::fprintf(stderr, "GLPK did not solve %s\n", file);
            return 1;
        }
        const auto spent = std::chrono::steady_clock::now() - start;
        iterations = glp_get_it_cnt(lp);
        objective = glp_get_obj_val(lp);
        glp_delete_prob(lp);
        if (r >= warmup) times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
    }
    glp_delete_prob(read);
    std::string name = file;
    name = name.substr(name.find_last_of('/') + 1);
    if (name.size() > 4 && name.ends_with(".mps")) name.resize(name.size() - 4);
    char head[128];
    std::snprintf(head, sizeof head, " %d %.10g", iterations, objective);
    std::string line = "glpsolsteps " + name + head;
    for (long long t : times) line += " " + std::to_string(t);
    std::ofstream(results, std::ios::app) << line << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: solver_floor_bench ENTRIES WARMUP REPS RESULTS\n");
        return 2;
    }
    glp_term_out(GLP_OFF);  // glp_scale_prob and glp_adv_basis report regardless of the method's settings
    if (std::string(argv[1]).ends_with(".mps")) return netlib(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    const LpModel m = kestrovan::bench::generateLpModel(std::atoll(argv[1]));
    const int warmup = std::atoi(argv[2]), reps = std::atoi(argv[3]);
    std::vector<int> ia{0}, ja{0};
    std::vector<double> ar{0.0};
    for (std::size_t k = 0; k < m.entryVal.size(); ++k) {
        ia.push_back(m.entryRow[k] + 1);
        ja.push_back(m.entryCol[k] + 1);
        ar.push_back(m.entryVal[k]);
    }
    std::vector<double> x(static_cast<std::size_t>(m.ncols)), dual(static_cast<std::size_t>(m.nrows));
    Outcome o;
    for (int r = 0; r < warmup; ++r) o = solveOnce(m, ia, ja, ar, x, dual);
    std::string line = "solverfloor " + std::to_string(m.entryVal.size());
    std::vector<long long> times;
    for (int r = 0; r < reps; ++r) {
        const auto start = std::chrono::steady_clock::now();
        o = solveOnce(m, ia, ja, ar, x, dual);
        times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    char head[128];
    std::snprintf(head, sizeof head, " %d %.10g", o.iterations, o.objective);
    line += head;
    for (long long t : times) line += " " + std::to_string(t);
    std::ofstream(argv[4], std::ios::app) << line << '\n';
    std::printf("checksum %g\n", o.checksum);
    return 0;
}
