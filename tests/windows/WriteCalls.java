// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.BufferedOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.kestrovan.internal.LpArrays;
import org.kestrovan.Model;
import org.kestrovan.cli.CallArrays;

/**
 * Writes the calls the Windows DLLs and the Linux library are both given under the JNI test host
 * (tests/windows/jni_host.cpp), one file per call, and their names, in the order they are to be
 * run, into calls.list:
 *
 * <pre>  java WriteCalls OUT_DIR MPS_SAMPLE_DIR</pre>
 *
 * <p>A call file is what a DataOutputStream writes (big-endian): the int 0x4B564331, the call's
 * name (writeUTF), then the nine arrays of runGLPK in order, each as its length (-1 for null)
 * and its elements.
 */
public final class WriteCalls {
    static final int MAGIC = 0x4B564331;

    /** The model of the README's input echo example. */
    static LpArrays example(int selector) {
        return new LpArrays(new int[] {selector}, new double[] {1.5, 2}, new int[] {0, 0},
                new int[] {0, 1}, new double[] {1, 1}, new double[] {10}, new byte[] {0}, new double[] {0, 0},
                new double[] {100, 0.25});
    }

    /** Values where a locale, the exponent form or the sign could go wrong; nothing is solved. */
    static LpArrays numbers() {
        double inf = Double.POSITIVE_INFINITY;
        return new LpArrays(new int[] {3},
                new double[] {-0.0, 2e6, 1e-5, 1234567, 0.0001, 123456, 1.0 / 3}, new int[] {0}, new int[] {6},
                new double[] {2.5}, new double[] {-7.25}, new byte[] {-1},
                new double[] {-inf, -1e-300, -2.5, 0, 0, 0, 0}, new double[] {inf, 1e100, 2.5, 1, 1, 1, 1});
    }

    /**
     * Passes every check, yet GLPK's interior-point method fails an internal assertion on it before
     * its first iteration line (whose NaNs would read "-nan" on Linux and "nan" on Windows).
     */
    static LpArrays glpkFailure() {
        return new LpArrays(new int[] {1}, new double[] {0, 0}, new int[] {0, 0}, new int[] {0, 1},
                new double[] {1e308, 1e308}, new double[] {1e308}, new byte[] {1}, new double[] {-1e308, -1e308},
                new double[] {1e308, 1e308});
    }

    /**
     * A generated model whose echo (24,000 lines) the library writes on a second thread: 4,000
     * columns in [0, 3] with costs from -0.5 to 1, each in two of 2,000 rows bounded above.
     */
    static LpArrays chain(int selector) {
        int n = 4000, m = n / 2;
        double[] obj = new double[n], lb = new double[n], ub = new double[n], amatrix = new double[2 * n];
        int[] ai = new int[2 * n], aj = new int[2 * n];
        double[] rhs = new double[m];
        byte[] type = new byte[m];
        for (int j = 0; j < n; j++) {
            obj[j] = (j % 7) * 0.25 - 0.5;
            ub[j] = 3;
            ai[2 * j] = j / 2;
            ai[2 * j + 1] = (j / 2 + 1) % m;
            aj[2 * j] = aj[2 * j + 1] = j;
            amatrix[2 * j] = 1 + (j % 3) * 0.5;
            amatrix[2 * j + 1] = 1;
        }
        for (int i = 0; i < m; i++) {
            rhs[i] = 1 + i % 4;
            type[i] = 1;
        }
        return new LpArrays(new int[] {selector}, obj, ai, aj, amatrix, rhs, type, lb, ub);
    }

    static LpArrays withLb(LpArrays c, double[] lb) {
        return new LpArrays(c.method, c.obj, c.ai, c.aj, c.amatrix, c.rhs, c.type, lb, c.ub);
    }

    static LpArrays withAi(LpArrays c, int[] ai) {
        return new LpArrays(c.method, c.obj, ai, c.aj, c.amatrix, c.rhs, c.type, c.lb, c.ub);
    }

    /** A netlib model as the command line's default mode hands it to runGLPK. */
    static LpArrays readMps(Path file, int selector) throws IOException {
        return CallArrays.from(Model.readMps(file), selector, new ArrayList<>());
    }

    /** Lines of the input echo: the library writes it on a second thread from 20,000 lines on. */
    static int echoLines(LpArrays c) {
        return 3 * c.obj.length + c.ai.length + 2 * c.rhs.length;
    }

    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]);
        Path samples = Path.of(args[1]);
        Files.createDirectories(out);
        LpArrays chain = chain(0);
        if (echoLines(chain) < 20000) throw new IllegalStateException("the chain is too small for the echo thread");

        List<Object[]> calls = new ArrayList<>();
        calls.add(new Object[] {"example-simplex", example(0)});
        calls.add(new Object[] {"example-interior", example(1)});
        calls.add(new Object[] {"example-selector-2", example(2)});
        calls.add(new Object[] {"numbers", numbers()});
        calls.add(new Object[] {"refused-row-out-of-range", withAi(example(0), new int[] {0, 1})});
        calls.add(new Object[] {"refused-null-lb", withLb(example(0), null)});
        // A failed GLPK call, then good calls: the recovery from GLPK's error
        // (a long jump inside the DLL) must leave the library usable.
        calls.add(new Object[] {"glpk-failure", glpkFailure()});
        calls.add(new Object[] {"afiro", readMps(samples.resolve("afiro.mps"), 0)});
        calls.add(new Object[] {"afiro-interior", readMps(samples.resolve("afiro.mps"), 1)});
        calls.add(new Object[] {"finnis", readMps(samples.resolve("finnis.mps"), 0)});
        calls.add(new Object[] {"chain-echo-thread", chain});

        List<String> files = new ArrayList<>();
        for (int i = 0; i < calls.size(); i++) {
            String name = (String) calls.get(i)[0];
            String file = String.format("%02d-%s.call", i + 1, name);
            try (OutputStream stream = Files.newOutputStream(out.resolve(file))) {
                write(new DataOutputStream(new BufferedOutputStream(stream)), name,
                        (LpArrays) calls.get(i)[1]);
            }
            files.add(file);
        }
        Files.write(out.resolve("calls.list"), files);
    }

    static void write(DataOutputStream out, String name, LpArrays c) throws IOException {
        out.writeInt(MAGIC);
        out.writeUTF(name);
        writeInts(out, c.method);
        writeDoubles(out, c.obj);
        writeInts(out, c.ai);
        writeInts(out, c.aj);
        writeDoubles(out, c.amatrix);
        writeDoubles(out, c.rhs);
        if (c.type == null) {
            out.writeInt(-1);
        } else {
            out.writeInt(c.type.length);
            out.write(c.type);
        }
        writeDoubles(out, c.lb);
        writeDoubles(out, c.ub);
        out.flush();
    }

    static void writeInts(DataOutputStream out, int[] values) throws IOException {
        out.writeInt(values == null ? -1 : values.length);
        if (values != null) for (int v : values) out.writeInt(v);
    }

    static void writeDoubles(DataOutputStream out, double[] values) throws IOException {
        out.writeInt(values == null ? -1 : values.length);
        if (values != null) for (double v : values) out.writeLong(Double.doubleToRawLongBits(v));
    }
}
