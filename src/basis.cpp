// SPDX-License-Identifier: GPL-3.0-or-later
#include "basis.h"

namespace kestrovan {

namespace {

bool knownStatus(int status) {
    return status == GLP_BS || status == GLP_NL || status == GLP_NU || status == GLP_NF || status == GLP_NS;
}

}  // namespace

bool validStatuses(const int* statuses, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!knownStatus(statuses[k])) return false;
    return true;
}

bool startFromBasis(glp_prob* lp, const int* statuses) {
    const int m = glp_get_num_rows(lp), n = glp_get_num_cols(lp);
    // glp_set_row_stat and glp_set_col_stat stop with a fatal error on a code
    // they do not know; the entry checks the codes, this keeps the core safe.
    int basic = 0;
    for (int k = 0; k < m + n; ++k) {
        if (!knownStatus(statuses[k])) {
            glp_printf("The starting basis has status %d, which GLPK does not know, for %s %d: GLPK's advanced "
                       "basis is used instead\n",
                       statuses[k], k < m ? "row" : "column", k < m ? k + 1 : k - m + 1);
            glp_adv_basis(lp, 0);
            return false;
        }
        if (statuses[k] == GLP_BS) ++basic;
    }
    // GLPK corrects a non-basic status that does not fit the bounds itself.
    for (int i = 1; i <= m; ++i) glp_set_row_stat(lp, i, statuses[i - 1]);
    for (int j = 1; j <= n; ++j) glp_set_col_stat(lp, j, statuses[m + j - 1]);
    const int ret = glp_factorize(lp);
    if (ret == 0) return true;
    if (ret == GLP_EBADB)
        glp_printf("The starting basis has %d basic rows and columns, but a basis of %d rows has %d: GLPK's advanced "
                   "basis is used instead\n",
                   basic, m, m);
    else
        glp_printf("The starting basis is %s: GLPK's advanced basis is used instead\n",
                   ret == GLP_ESING ? "singular" : "ill-conditioned");
    glp_adv_basis(lp, 0);
    return false;
}

void readBasis(glp_prob* lp, std::vector<int>& out) {
    const int m = glp_get_num_rows(lp), n = glp_get_num_cols(lp);
    for (int i = 1; i <= m; ++i) out[static_cast<std::size_t>(i - 1)] = glp_get_row_stat(lp, i);
    for (int j = 1; j <= n; ++j) out[static_cast<std::size_t>(m + j - 1)] = glp_get_col_stat(lp, j);
}

}  // namespace kestrovan
