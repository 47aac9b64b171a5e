// SPDX-License-Identifier: GPL-3.0-or-later
#include "basis.h"

namespace kestrovan {

namespace {

bool knownStatus(int status) {
    return status == GLP_BS || status == GLP_NL || status == GLP_NU || status == GLP_NF || status == GLP_NS;
}

// A basis matrix with an empty column (a basic column without entries) or an
// empty row (a row whose own variable is not basic and in which no basic
// column has an entry) is singular, but GLPK's factorization does not always
// say so: where the singleton steps leave a nucleus of one such row and
// column, it stops on an assertion (k1 < k2 in sgf_reduce_nuc). Writes the
// first such column (as a positive number) or row (as a negative one), 1-based,
// to `line`; false where there is none. Allocates through GLPK, so that a
// fatal error frees its arrays with the environment.
bool emptyLine(glp_prob* lp, const int* statuses, int& line) {
    const int m = glp_get_num_rows(lp), n = glp_get_num_cols(lp);
    int* rows = static_cast<int*>(glp_alloc(m + 1, sizeof(int)));
    char* covered = static_cast<char*>(glp_alloc(m + 1, 1));
    for (int i = 1; i <= m; ++i) covered[i] = statuses[i - 1] == GLP_BS;
    line = 0;
    for (int j = 1; j <= n && line == 0; ++j) {
        if (statuses[m + j - 1] != GLP_BS) continue;
        const int length = glp_get_mat_col(lp, j, rows, nullptr);
        if (length == 0) line = j;
        for (int k = 1; k <= length; ++k) covered[rows[k]] = 1;
    }
    for (int i = 1; i <= m && line == 0; ++i)
        if (!covered[i]) line = -i;
    glp_free(covered);
    glp_free(rows);
    return line != 0;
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
    int line = 0;
    if (basic == m && emptyLine(lp, statuses, line)) {
        if (line > 0)
            glp_printf("The starting basis is singular: column %d is basic but has no matrix entries: GLPK's advanced "
                       "basis is used instead\n",
                       line);
        else
            glp_printf("The starting basis is singular: no basic row or column has an entry in row %d: GLPK's "
                       "advanced basis is used instead\n",
                       -line);
        glp_adv_basis(lp, 0);
        return false;
    }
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
