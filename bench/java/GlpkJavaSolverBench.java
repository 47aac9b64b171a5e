// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;

import org.gnu.glpk.GLPK;
import org.gnu.glpk.GLPKConstants;
import org.gnu.glpk.SWIGTYPE_p_double;
import org.gnu.glpk.SWIGTYPE_p_int;
import org.gnu.glpk.glp_prob;
import org.gnu.glpk.glp_smcp;

/**
 * The same work with GLPK for Java (Debian's libglpk-java), the way its users write it: one call
 * per value to build the problem, the matrix through its SWIG arrays, glpsol's steps (scale, the
 * advanced basis, the primal simplex method with its messages off), then one call per column for
 * its value and one per row for its dual.
 *
 * <pre>
 * GlpkJavaSolverBench ENTRIES WARMUP REPS RESULTS    glpkjava ENTRIES ITERATIONS OBJECTIVE NS...
 * </pre>
 */
public final class GlpkJavaSolverBench {
    private GlpkJavaSolverBench() {
    }

    static double checksum;
    static int iterations;
    static double objective;

    public static void main(String[] args) throws IOException {
        SolverBenchModel m = new SolverBenchModel(Long.parseLong(args[0]));
        int warmup = Integer.parseInt(args[1]), reps = Integer.parseInt(args[2]);
        GLPK.glp_term_out(GLPKConstants.GLP_OFF);
        for (int r = 0; r < warmup; r++) solve(m);
        long[] times = new long[reps];
        long faultsBefore = PageFaults.minor();
        for (int r = 0; r < reps; r++) {
            long start = System.nanoTime();
            solve(m);
            times[r] = System.nanoTime() - start;
        }
        SolverBenchModel.record(args[3], "faults-glpkjava " + m.entries() + " "
                + (double) (PageFaults.minor() - faultsBefore) / reps);
        SolverBenchModel.record(args[3], "glpkjava " + m.entries() + " " + iterations + " "
                + String.format("%.10g", objective) + SolverBenchModel.join(times));
        System.out.println("checksum " + checksum);
    }

    private static void solve(SolverBenchModel m) {
        int ne = m.entries();
        glp_prob lp = GLPK.glp_create_prob();
        GLPK.glp_set_obj_dir(lp, GLPKConstants.GLP_MIN);
        GLPK.glp_add_cols(lp, m.ncols);
        GLPK.glp_add_rows(lp, m.nrows);
        for (int j = 0; j < m.ncols; j++) {
            GLPK.glp_set_obj_coef(lp, j + 1, m.cost[j]);
            GLPK.glp_set_col_bnds(lp, j + 1, GLPKConstants.GLP_DB, m.colLower[j], m.colUpper[j]);
        }
        for (int i = 0; i < m.nrows; i++) GLPK.glp_set_row_bnds(lp, i + 1, GLPKConstants.GLP_UP, 0.0, m.rowUpper[i]);
        SWIGTYPE_p_int ia = GLPK.new_intArray(ne + 1);
        SWIGTYPE_p_int ja = GLPK.new_intArray(ne + 1);
        SWIGTYPE_p_double ar = GLPK.new_doubleArray(ne + 1);
        for (int k = 0; k < ne; k++) {
            GLPK.intArray_setitem(ia, k + 1, m.entryRow[k] + 1);
            GLPK.intArray_setitem(ja, k + 1, m.entryCol[k] + 1);
            GLPK.doubleArray_setitem(ar, k + 1, m.entryVal[k]);
        }
        GLPK.glp_load_matrix(lp, ne, ia, ja, ar);
        GLPK.delete_intArray(ia);
        GLPK.delete_intArray(ja);
        GLPK.delete_doubleArray(ar);
        GLPK.glp_scale_prob(lp, GLPKConstants.GLP_SF_AUTO);
        GLPK.glp_adv_basis(lp, 0);
        glp_smcp parm = new glp_smcp();
        GLPK.glp_init_smcp(parm);
        parm.setMsg_lev(GLPKConstants.GLP_MSG_OFF);
        if (GLPK.glp_simplex(lp, parm) != 0 || GLPK.glp_get_status(lp) != GLPKConstants.GLP_OPT)
            throw new IllegalStateException("GLPK for Java did not solve the model");
        iterations = GLPK.glp_get_it_cnt(lp);
        objective = GLPK.glp_get_obj_val(lp);
        double sum = 0;
        for (int j = 1; j <= m.ncols; j++) sum += GLPK.glp_get_col_prim(lp, j);
        for (int i = 1; i <= m.nrows; i++) sum += GLPK.glp_get_row_dual(lp, i);
        checksum += sum;
        parm.delete();
        GLPK.glp_delete_prob(lp);
    }
}
