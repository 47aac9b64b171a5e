// SPDX-License-Identifier: GPL-3.0-or-later
#include "ranging.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kestrovan {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// GLPK's "no limit", +-DBL_MAX, as an infinity.
double unbounded(double value) {
    if (value == DBL_MAX) return kInf;
    if (value == -DBL_MAX) return -kInf;
    return value;
}

// The objective where a quantity moves from `from` to `end` and the objective
// changes by `slope` per unit, as glp_print_ranges works it out: at an end
// without limit (+-DBL_MAX) it is infinite in the direction the slope takes
// it, unless the slope is within 1e-9 of 0, where it stays.
double objectiveAt(double objective, double slope, double from, double end) {
    if (end == DBL_MAX || end == -DBL_MAX) {
        if (std::fabs(slope) <= 1e-9) return objective;
        return (end > 0) == (slope > 0) ? kInf : -kInf;
    }
    return objective + slope * (end - from);
}

}  // namespace

bool computeRanging(glp_prob* lp, std::vector<double>& out) {
    if (glp_get_status(lp) != GLP_OPT) return false;
    // After the presolver, the model has its optimal basis back but no
    // factorization of it; glpsol factorizes it here too.
    if (!glp_bf_exists(lp)) {
        const int ret = glp_factorize(lp);
        if (ret != 0) {
            glp_printf("No sensitivity ranging: the optimal basis GLPK's presolver gave back does not factorize "
                       "(glp_factorize returned %d); solve without the presolver\n",
                       ret);
            return false;
        }
    }
    // glp_analyze_bound and glp_analyze_coef stop with a fatal error otherwise.
    if (glp_get_prim_stat(lp) != GLP_FEAS || glp_get_dual_stat(lp) != GLP_FEAS) return false;
    const int m = glp_get_num_rows(lp), n = glp_get_num_cols(lp);
    const bool minimize = glp_get_obj_dir(lp) == GLP_MIN;
    const double z = glp_get_obj_val(lp);
    for (int k = 1; k <= m + n; ++k) {
        const bool row = k <= m;
        const int index = row ? k : k - m;
        const int stat = row ? glp_get_row_stat(lp, index) : glp_get_col_stat(lp, index);
        const double prim = row ? glp_get_row_prim(lp, index) : glp_get_col_prim(lp, index);
        const double dual = row ? glp_get_row_dual(lp, index) : glp_get_col_dual(lp, index);
        const double coef = row ? 0.0 : glp_get_obj_coef(lp, index);
        double value1, value2, coef1, coef2, atValue1, atValue2;
        int var1, var2;
        if (stat != GLP_BS) {
            glp_analyze_bound(lp, k, &value1, &var1, &value2, &var2);
            // The cost may move the way that keeps the reduced cost's sign
            // without end, the other way until the reduced cost is 0.
            if (stat == GLP_NF)
                coef1 = coef2 = coef;
            else if (stat == GLP_NS)
                coef1 = -DBL_MAX, coef2 = DBL_MAX;
            else if ((stat == GLP_NL) == minimize)
                coef1 = coef - dual, coef2 = DBL_MAX;
            else
                coef1 = -DBL_MAX, coef2 = coef - dual;
            atValue1 = objectiveAt(z, dual, prim, value1);
            atValue2 = objectiveAt(z, dual, prim, value2);
        } else {
            glp_analyze_coef(lp, k, &coef1, &var1, &value1, &coef2, &var2, &value2);
            atValue1 = objectiveAt(z, prim, coef, coef1);
            atValue2 = objectiveAt(z, prim, coef, coef2);
        }
        double* slot = out.data() + static_cast<std::size_t>(k - 1) * kRangingStride;
        slot[CostLower] = unbounded(coef1);
        slot[CostUpper] = unbounded(coef2);
        slot[ObjectiveAtCostLower] = objectiveAt(z, prim, coef, coef1);
        slot[ObjectiveAtCostUpper] = objectiveAt(z, prim, coef, coef2);
        // A basic variable's values at the two ends of its cost range need not
        // come in order: lower first, each with its objective.
        const bool swap = value1 > value2;
        slot[ActivityLower] = unbounded(swap ? value2 : value1);
        slot[ActivityUpper] = unbounded(swap ? value1 : value2);
        slot[ObjectiveAtActivityLower] = swap ? atValue2 : atValue1;
        slot[ObjectiveAtActivityUpper] = swap ? atValue1 : atValue2;
    }
    return true;
}

}  // namespace kestrovan
