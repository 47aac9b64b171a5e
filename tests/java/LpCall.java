// SPDX-License-Identifier: GPL-3.0-or-later
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.kestrovan.internal.LpArrays;

/**
 * Helpers around the product's nine-array type, {@link LpArrays}: running, copying, comparing
 * and changing one array of a call, with the models and report parsing the tests share.
 */
final class LpCall {
    static final double INF = Double.POSITIVE_INFINITY;
    static final String MARKER = "aqui????";
    static final String NOTICE = "Method Currently not Supported! /n";
    /** The arrays' names, in the order runGLPK takes them. */
    static final List<String> NAMES = List.of("method", "obj", "ai", "aj", "amatrix", "rhs", "type", "lb", "ub");

    private LpCall() {
    }

    static void run(LpArrays a) {
        kestrovan.runGLPK(a.method, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub);
    }

    /** The nine arrays in runGLPK's order. */
    static Object[] arrays(LpArrays a) {
        return new Object[] {a.method, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub};
    }

    private static LpArrays fromArrays(Object[] n) {
        return new LpArrays((int[]) n[0], (double[]) n[1], (int[]) n[2], (int[]) n[3], (double[]) n[4],
                (double[]) n[5], (byte[]) n[6], (double[]) n[7], (double[]) n[8]);
    }

    /** The same arrays but the one named (see NAMES), which becomes array (null allowed). */
    static LpArrays with(LpArrays a, String name, Object array) {
        int k = NAMES.indexOf(name);
        if (k < 0) throw new IllegalArgumentException("no array named " + name);
        Object[] n = arrays(a);
        n[k] = array;
        return fromArrays(n);
    }

    /** A deep copy: the same values in new arrays (null stays null). */
    static LpArrays copy(LpArrays a) {
        Object[] n = arrays(a);
        for (int k = 0; k < n.length; k++) {
            if (n[k] instanceof int[] v) n[k] = v.clone();
            else if (n[k] instanceof double[] v) n[k] = v.clone();
            else if (n[k] instanceof byte[] v) n[k] = v.clone();
        }
        return fromArrays(n);
    }

    /** The names of the arrays of a that differ from b's; doubles compare bit for bit, NaNs too. */
    static List<String> differences(LpArrays a, LpArrays b) {
        Object[] x = arrays(a);
        Object[] y = arrays(b);
        List<String> names = new ArrayList<>();
        for (int k = 0; k < x.length; k++)
            if (!sameBits(x[k], y[k])) names.add(NAMES.get(k));
        return names;
    }

    private static boolean sameBits(Object x, Object y) {
        if (x instanceof double[] v && y instanceof double[] w) {
            if (v.length != w.length) return false;
            for (int i = 0; i < v.length; i++)
                if (Double.doubleToRawLongBits(v[i]) != Double.doubleToRawLongBits(w[i])) return false;
            return true;
        }
        return Objects.deepEquals(x, y);
    }

    /**
     * A model solved on paper, scaled by s:
     * <pre>
     * min  s (-x0 + x1 + 4 x2 + 3 x3)
     *      x0 + x1 + x2  =  1      row 0, type 0: equality
     *      x0 - x3      <= -3      row 1, type -1: upper bound
     *      x0 free, 0 <= x1 <= 10, x2 fixed at 2, x3 >= 0
     * </pre>
     * x0 = -1 - x1 and x1 + x3 >= 2 leave s (9 + 2 x1 + 3 x3): the optimum is 13 s at
     * x = (-3, 2, 2, 0). A column given lower bound 0, or any column given both bounds, changes it.
     */
    static LpArrays paperModel(int selector, double s) {
        return new LpArrays(new int[] {selector}, new double[] {-s, s, 4 * s, 3 * s}, new int[] {0, 0, 0, 1, 1},
                new int[] {0, 1, 2, 0, 3}, new double[] {1, 1, 1, 1, -1}, new double[] {1, -3}, new byte[] {0, -1},
                new double[] {-INF, 0, 2, 0}, new double[] {INF, 10, 2, INF});
    }

    static final double PAPER_OPTIMUM = 13;

    private static final Pattern SIMPLEX_LINE = Pattern.compile("(?m)^[* ] *\\d+: obj = +([-+0-9.e]+) +inf = ");
    private static final Pattern INTERIOR_LINE = Pattern.compile("(?m)^ *\\d+: obj = +([-+0-9.e]+); rpi = ");

    /**
     * The value of the last "*   N: obj = V  inf = ..." line before "OPTIMAL LP SOLUTION FOUND"
     * (GLPK marks the line with a space instead of "*" while the basis is not yet feasible).
     */
    static double simplexOptimum(String report) {
        int end = report.lastIndexOf("\nOPTIMAL LP SOLUTION FOUND\n");
        if (end < 0) throw new AssertionError("no simplex optimum in:\n" + report);
        return lastValue(SIMPLEX_LINE, report.substring(0, end + 1), report);
    }

    /** The value of the last "N: obj = V;" line before "OPTIMAL SOLUTION FOUND". */
    static double interiorOptimum(String report) {
        int end = report.lastIndexOf("\nOPTIMAL SOLUTION FOUND\n");
        if (end < 0) throw new AssertionError("no interior-point optimum in:\n" + report);
        return lastValue(INTERIOR_LINE, report.substring(0, end + 1), report);
    }

    /** Every objective value GLPK reported, of both methods, in order. */
    static List<Double> allObjectiveValues(String report) {
        List<Double> values = new ArrayList<>();
        for (Pattern p : List.of(SIMPLEX_LINE, INTERIOR_LINE)) {
            Matcher m = p.matcher(report);
            while (m.find()) values.add(Double.parseDouble(m.group(1).trim()));
        }
        return values;
    }

    private static double lastValue(Pattern pattern, String text, String report) {
        Matcher m = pattern.matcher(text);
        String last = null;
        while (m.find()) last = m.group(1);
        if (last == null) throw new AssertionError("no objective line in:\n" + report);
        return Double.parseDouble(last.trim());
    }

    static int count(String text, String piece) {
        int n = 0;
        for (int at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + piece.length())) n++;
        return n;
    }
}
