package org.kestrovan;

/**
 * The nine arguments of {@code kestrovan.runGLPK}, in the order the call takes them: the method
 * selector, the costs, the matrix as 0-based triplets, the right-hand sides with their row types,
 * and the column bounds.
 */
public final class LpArrays {
    public final int[] method;
    public final double[] obj;
    public final int[] ai;
    public final int[] aj;
    public final double[] amatrix;
    public final double[] rhs;
    public final byte[] type;
    public final double[] lb;
    public final double[] ub;

    public LpArrays(int[] method, double[] obj, int[] ai, int[] aj, double[] amatrix, double[] rhs, byte[] type,
            double[] lb, double[] ub) {
        this.method = method;
        this.obj = obj;
        this.ai = ai;
        this.aj = aj;
        this.amatrix = amatrix;
        this.rhs = rhs;
        this.type = type;
        this.lb = lb;
        this.ub = ub;
    }
}
