// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.kestrovan.MathProgModel;
import org.kestrovan.Model;
import org.kestrovan.ReadOptions;

/**
 * Records the model-file calls that the JNI test host (tests/windows/jni_host.cpp) replays
 * against each platform's solver library, one file per call, and their names, in the order they
 * are to be run, into model-files.list; the model files they read go into the folder model-files:
 *
 * <pre>  cd OUT_DIR && java -Dkestrovan.solver.library=libkestrovan_solver_recorder.so WriteModelFiles MPS_SAMPLE_DIR</pre>
 *
 * <p>Each call is made through the public API (Model.readLp, readMathProg, writeLp) with the
 * recorder in place of the solver library: the recorder writes the arguments the Java side hands
 * the native method, the file names as the bytes it gives, and ends the call with
 * IllegalStateException("recorded"). File names are relative to OUT_DIR, where every platform's
 * host is run, so GLPK's messages (which name the files) are the same everywhere.
 */
public final class WriteModelFiles {
    static final String FOLDER = "model-files";

    /** An LP with every kind of bound and sense, integer and binary columns. */
    static final String LP = """
            \\ a small production plan
            Maximize
             profit: 3 x + 2 y + 4 z - 0.5 w + b
            Subject To
             labour: x + y + 2 z <= 40
             wood: 2 x + y + z + w >= 10
             spread: x - y >= -5
             balance: z - w = 1
            Bounds
             x <= 20
             -3 <= w <= 7
             y free
            General
             z
            Binary
             b
            End
            """;

    /** An LP GLPK refuses, on its third line. */
    static final String BAD_LP = "Minimize\n obj: x + y\nSubject To oops\n c1: x + y >= 1\nEnd\n";

    /** A transport model whose data come from a data file, with text for the log. */
    static final String TRANSPORT = """
            set I;
            set J;
            param a{i in I};
            param b{j in J};
            param d{i in I, j in J};
            param c{i in I, j in J} := 90 * d[i,j] / 1000;
            var x{i in I, j in J} >= 0;
            minimize cost: sum{i in I, j in J} c[i,j] * x[i,j];
            s.t. supply{i in I}: sum{j in J} x[i,j] <= a[i];
            s.t. demand{j in J}: sum{i in I} x[i,j] >= b[j];
            printf "%d plants, %d markets\\n", card(I), card(J);
            display a;
            end;
            """;

    /** The transport model with statements after solve;, which print the solution's values. */
    static final String AFTER_SOLVE = TRANSPORT.replace("end;\n", """
            solve;
            printf {i in I}: "%s ships %g\\n", i, sum{j in J} x[i,j];
            printf "cost %g, demand duals", cost;
            printf {j in J}: " %g", demand[j].dual;
            printf "\\n";
            end;
            """);

    static final String TRANSPORT_DATA = """
            data;
            set I := seattle san-diego;
            set J := new-york chicago topeka;
            param a := seattle 350 san-diego 600;
            param b := new-york 325 chicago 300 topeka 275;
            param d : new-york chicago topeka :=
                seattle 2.5 1.7 1.8
                san-diego 2.5 1.8 1.4;
            end;
            """;

    /** A model whose table statement writes the CSV file named. */
    static String writesTable(String file) {
        return "set S := 1..3;\nparam v{i in S} := i * 1.5;\ntable t {i in S} OUT \"CSV\" \"" + file
                + "\": i, v[i];\nvar x >= 0;\nminimize z: x;\nend;\n";
    }

    /** A model whose costs a table statement reads from the CSV file named. */
    static String readsTable(String file) {
        return "set K;\nparam w{K};\ntable t IN \"CSV\" \"" + file + "\": K <- [k], w;\nvar x{K} >= 0;\n"
                + "minimize z: sum{k in K} w[k] * x[k];\nend;\n";
    }

    /** A model whose printf writes the file named. */
    static String printsTo(String file) {
        return "var x >= 0;\nminimize z: x;\nprintf \"written\\n\" > \"" + file + "\";\nend;\n";
    }

    /** Counts to two billion: stopped by a time limit long before. */
    static final String ENDLESS = "printf \"before the loop\\n\";\nparam N := 2e9;\ncheck {i in 1..N}: i > 0;\n"
            + "var x;\nminimize z: x;\nend;\n";

    /** A parameter inside depth parentheses: deeper than the reading thread's stack takes. */
    static String nested(int depth) {
        return "param p := " + "(".repeat(depth) + "1" + ")".repeat(depth) + ";\nvar x >= p;\nminimize z: x;\nend;\n";
    }

    interface Call {
        void run() throws IOException;
    }

    private final List<String> files = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        Path samples = Path.of(args[0]);
        Path folder = Path.of(FOLDER);
        // A folder left by an earlier run would hold the files its models wrote.
        if (Files.exists(folder)) {
            try (var walk = Files.walk(folder)) {
                walk.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        Files.createDirectories(folder.resolve("allowed"));
        Path lp = write("plan.lp", LP);
        Path badLp = write("bad.lp", BAD_LP);
        Path transport = write("transport.mod", TRANSPORT);
        Path transportData = write("transport.dat", TRANSPORT_DATA);
        Path afterSolve = write("after-solve.mod", AFTER_SOLVE);
        Path allowed = folder.resolve("allowed");
        Path inside = write("inside.mod", writesTable(FOLDER + "/allowed/table.csv"));
        Path escapes = write("escapes.mod", writesTable(FOLDER + "/allowed/../table.csv"));
        Path printsOutside = write("prints.mod", printsTo(FOLDER + "/printed.txt"));
        Path endless = write("endless.mod", ENDLESS);
        Path deep = write("deep.mod", nested(100_000));
        // Inputs cut short and corrupted: each must end in GLPK's refusal, the same on every
        // platform, not in a hang or a crash.
        Path lpCut = write("plan-cut.lp", LP.substring(0, LP.indexOf("wood") + 9));
        Path lpEmpty = write("empty.lp", "");
        Path modCut = write("transport-cut.mod", TRANSPORT.substring(0, TRANSPORT.indexOf("sum{j in J}") + 7));
        byte[] corrupt = TRANSPORT_DATA.getBytes(java.nio.charset.StandardCharsets.US_ASCII);
        for (int k = 40; k < corrupt.length; k += 37) corrupt[k] = (byte) (k % 2 == 0 ? 0x00 : 0xE9);
        Path dataCorrupt = Files.write(Path.of(FOLDER, "transport-corrupt.dat"), corrupt);
        // A Ctrl-Z (0x1A) between two data statements: a byte like any other, which a C runtime
        // reading in text mode on Windows takes for the end of the file.
        // Tables read from CSV files in the folder allowed: one with "\r\n" line ends, one with a
        // Ctrl-Z in it.
        write("allowed/crlf.csv", "k,w\r\n1,2.5\r\n2,4\r\n3,-1\r\n");
        write("allowed/ctrl-z.csv", "k,w\n1,2.5\n\u001A2,4\n");
        Path tableCrlf = write("table-crlf.mod", readsTable(FOLDER + "/allowed/crlf.csv"));
        Path tableCtrlZ = write("table-ctrl-z.mod", readsTable(FOLDER + "/allowed/ctrl-z.csv"));
        Path ctrlZModel = write("ctrl-z.mod", "param p{1..3} default 0;\nparam q default 1;\nvar x >= 0;\n"
                + "minimize z: q * x + sum{i in 1..3} p[i] * x;\nend;\n");
        Path ctrlZData = write("ctrl-z.dat", "data;\nparam p := 1 5;\n\u001Aparam q := 7;\nend;\n");

        WriteModelFiles w = new WriteModelFiles();
        List<String> log = new ArrayList<>();
        w.record("read-lp", "", () -> Model.readLp(lp, log::add));
        w.record("read-lp-refused", "", () -> Model.readLp(badLp, log::add));
        w.record("read-mathprog-data", "", () -> Model.readMathProg(transport, transportData, log::add));
        w.record("read-mathprog-quiet", "", () -> Model.readMathProg(transport, transportData));
        // A read that keeps the translator for the statements after solve; (the host hands it
        // made-up values, the same on every platform).
        w.record("read-mathprog-after-solve", "", () -> {
            try (MathProgModel read = MathProgModel.read(afterSolve,
                    new ReadOptions().data(transportData).log(log::add))) {
                read.model();
            }
        });
        w.record("read-lp-cut-short", "", () -> Model.readLp(lpCut, log::add));
        w.record("read-lp-empty", "", () -> Model.readLp(lpEmpty, log::add));
        w.record("read-mathprog-cut-short", "", () -> Model.readMathProg(modCut, transportData, log::add));
        w.record("read-mathprog-data-corrupt", "", () -> Model.readMathProg(transport, dataCorrupt, log::add));
        w.record("read-mathprog-ctrl-z", "", () -> Model.readMathProg(ctrlZModel, ctrlZData, log::add));
        // The guard: a table written inside the folder allowed (the file is shown after the
        // call), one that climbs out of it, and a printf to a file with no folder allowed.
        w.record("guard-inside", FOLDER + "/allowed/table.csv",
                () -> Model.readMathProg(inside, new ReadOptions().allowModelFiles(allowed).log(log::add)));
        w.record("guard-table-crlf", "",
                () -> Model.readMathProg(tableCrlf, new ReadOptions().allowModelFiles(allowed).log(log::add)));
        w.record("guard-table-ctrl-z", "",
                () -> Model.readMathProg(tableCtrlZ, new ReadOptions().allowModelFiles(allowed).log(log::add)));
        w.record("guard-escapes", "",
                () -> Model.readMathProg(escapes, new ReadOptions().allowModelFiles(allowed).log(log::add)));
        w.record("guard-no-folder", "", () -> Model.readMathProg(printsOutside, new ReadOptions().log(log::add)));
        w.record("guard-time-limit", "",
                () -> Model.readMathProg(endless, new ReadOptions().timeLimit(0.5).log(log::add)));
        w.record("guard-stack-floor", "", () -> Model.readMathProg(deep, new ReadOptions()));
        // Writes, each to a name of the recording's own (the host shows the file written): a model
        // with every kind of bound, names and a constant, and netlib's afiro.
        String written = FOLDER + "/written.lp";
        w.record("write-lp", written, () -> plan().writeLp(Path.of(written)));
        String afiro = FOLDER + "/afiro.lp";
        Model afiroModel = Model.readMps(samples.resolve("afiro.mps"));
        w.record("write-lp-afiro", afiro, () -> afiroModel.writeLp(Path.of(afiro)));
        Files.write(Path.of("model-files.list"), w.files);
    }

    static Path write(String name, String text) throws IOException {
        return Files.writeString(Path.of(FOLDER, name), text);
    }

    /** Maximise 3x + 2y - z + 1 with named rows and columns, a free and an integer column. */
    static Model plan() {
        Model m = new Model();
        double inf = Double.POSITIVE_INFINITY;
        int x = m.addColumn(0, 20, 3), y = m.addColumn(-inf, inf, 2), z = m.addColumn(-1.5, 4, -1);
        m.setInteger(z, true);
        m.setColumnName(x, "x");
        m.setColumnName(y, "y");
        m.setColumnName(z, "z");
        int r0 = m.addRow(-inf, 40), r1 = m.addRow(10, inf), r2 = m.addRow(-5, 15.5), r3 = m.addRow(1, 1);
        m.setRowName(r0, "labour");
        m.setRowName(r2, "range");
        m.set(r0, x, 1);
        m.set(r0, y, 1);
        m.set(r0, z, 2.25);
        m.set(r1, x, 2);
        m.set(r1, z, 1e-3);
        m.set(r2, x, 1);
        m.set(r2, y, -1);
        m.set(r3, z, 1);
        m.set(r3, y, 0.1);
        m.setMaximize(true);
        m.setObjectiveConstant(1);
        m.setName("plan");
        return m;
    }

    /**
     * Records one call into NAME.call (numbered in order) and lists it; show: the files the host
     * prints after the call, comma-separated.
     */
    void record(String name, String show, Call call) throws IOException {
        String file = String.format("%02d-%s.call", files.size() + 1, name);
        System.setProperty("kestrovan.record.file", Path.of(file).toAbsolutePath().toString());
        System.setProperty("kestrovan.record.show", show);
        if (name.startsWith("write-")) System.setProperty("kestrovan.record.path", show);
        else System.clearProperty("kestrovan.record.path");
        Files.deleteIfExists(Path.of(file));
        try {
            call.run();
            throw new IllegalStateException(name + ": the call was not recorded (no recorder in place?)");
        } catch (IllegalStateException e) {
            if (!"recorded".equals(e.getMessage())) throw e;
        }
        if (!Files.exists(Path.of(file))) throw new IllegalStateException(name + ": no record written");
        files.add(file);
    }
}
