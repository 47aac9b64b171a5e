// SPDX-License-Identifier: GPL-3.0-or-later
import java.math.BigDecimal;
import java.math.MathContext;
import java.math.RoundingMode;
import java.util.ArrayList;
import java.util.List;

import org.kestrovan.internal.LpArrays;

/**
 * The text of calls, written out independently of the library: the echo a call must write, and
 * a run's output cut into whole lines with the markers and notices taken off.
 */
final class CallText {

    private CallText() {
    }

    /**
     * A double as the echo writes it: C's "%g" (six significant digits, trailing zeros dropped,
     * exponent form below 1e-4 and from 1e6 on), "inf", "-inf", "nan", "-0".
     */
    static String number(double v) {
        if (Double.isNaN(v)) return Double.doubleToRawLongBits(v) < 0 ? "-nan" : "nan";
        if (Double.isInfinite(v)) return v > 0 ? "inf" : "-inf";
        if (v == 0) return 1 / v < 0 ? "-0" : "0";
        BigDecimal rounded = new BigDecimal(v).round(new MathContext(6, RoundingMode.HALF_EVEN));
        int exponent = rounded.precision() - rounded.scale() - 1;
        if (exponent >= -4 && exponent < 6) return rounded.stripTrailingZeros().toPlainString();
        String mantissa = rounded.movePointLeft(exponent).stripTrailingZeros().toPlainString();
        int magnitude = Math.abs(exponent);
        return mantissa + "e" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + magnitude;
    }

    /**
     * The echo lines of a call: the counts are obj's, ai's and rhs's lengths; longer arrays are
     * echoed up to the counts.
     */
    static List<String> echoLines(LpArrays a) {
        int columns = a.obj.length, entries = a.ai.length, rows = a.rhs.length;
        List<String> lines = new ArrayList<>(2 * columns + entries + 2 * rows);
        for (int k = 0; k < columns; k++) lines.add("OBJ" + k + ": " + number(a.obj[k]));
        for (int k = 0; k < entries; k++)
            lines.add("Ai: " + (a.ai[k] + 1) + "   Aj: " + (a.aj[k] + 1) + "   Amatrix" + k + ": " + number(a.amatrix[k]));
        for (int k = 0; k < rows; k++) lines.add("RHS" + k + ": " + number(a.rhs[k]));
        for (int k = 0; k < columns; k++) {
            lines.add("LB" + k + ": " + number(a.lb[k]));
            lines.add("UB" + k + ": " + number(a.ub[k]));
        }
        for (int k = 0; k < rows; k++) lines.add("Type" + k + ": " + (a.type[k] & 0xFFFF));
        return lines;
    }

    /** The echo as one text, every line ended. */
    static String echo(LpArrays a) {
        StringBuilder text = new StringBuilder();
        for (String line : echoLines(a)) text.append(line).append('\n');
        return text.toString();
    }

    /**
     * A run's output cut at line ends. The marker and the notice end no line, so another call's
     * text may follow them on their line: they are taken off the front of each line and counted.
     * What follows the last line end must be markers and notices only.
     */
    static final class Lines {
        final List<String> lines = new ArrayList<>();
        int markers;
        int notices;
        /** Text after the last line end that is not a marker or notice; empty when the output is sound. */
        final String trailing;

        Lines(String stdout) {
            String[] pieces = stdout.split("\n", -1);
            String rest = "";
            for (int p = 0; p < pieces.length; p++) {
                rest = pieces[p];
                while (true) {
                    if (rest.startsWith(LpCall.MARKER)) {
                        markers++;
                        rest = rest.substring(LpCall.MARKER.length());
                    } else if (rest.startsWith(LpCall.NOTICE)) {
                        notices++;
                        rest = rest.substring(LpCall.NOTICE.length());
                    } else {
                        break;
                    }
                }
                if (p < pieces.length - 1) lines.add(rest);
            }
            trailing = rest;
        }
    }
}
