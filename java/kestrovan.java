// SPDX-License-Identifier: GPL-3.0-or-later
import org.kestrovan.internal.NativeLibrary;

/**
 * Solves linear programs with GLPK through the native library {@code kestrovan}.
 *
 * <p>One call hands over a whole linear program as nine arrays. The library echoes the input to
 * standard output, builds the problem in GLPK, builds an advanced initial basis and runs the
 * method the selector names. What the caller gets back is the text on standard output; the
 * arrays are never changed. The command line that solves MPS files is
 * {@code org.kestrovan.cli.Main}; {@link #main} hands over to it.
 */
public final class kestrovan {

    /** Property naming the library file by absolute path, tried before java.library.path. */
    public static final String LIBRARY_PROPERTY = "kestrovan.library";

    /** GLPK hit a fatal internal error; the message is GLPK's own. The JVM and GLPK go on working. */
    public static final class GlpkException extends RuntimeException {
        private static final long serialVersionUID = 1L;

        public GlpkException(String message) {
            super(message);
        }
    }

    // Where the command line's release jar bundles this class's library, one folder per platform.
    private static final String NATIVES = "/org/kestrovan/cli/natives/";

    /** Why the library could not be loaded, kept for main when the java launcher started this class. */
    private static final UnsatisfiedLinkError LOAD_FAILURE;

    // Every host that uses the class (Java code, a native program through JNI) gets the full
    // UnsatisfiedLinkError at once. The one exception is "java -cp kestrovan.jar kestrovan ...":
    // the launcher is about to run main, which hands the failure to the command line, so that it
    // reports it in one line and --help and usage errors work without the library.
    static {
        UnsatisfiedLinkError failure = null;
        try {
            // The command line's release jar carries this library, apart from the library jar's.
            NativeLibrary.load("kestrovan", kestrovan.class, NATIVES);
        } catch (UnsatisfiedLinkError e) {
            if (!launcherRunsMain()) throw e;
            failure = e;
        }
        LOAD_FAILURE = failure;
    }

    private kestrovan() {
    }

    // The java launcher names its main class first in sun.java.command (a host that creates a JVM
    // through JNI sets no such property), and it initialises that class from native code, with
    // no Java frame on the stack.
    private static boolean launcherRunsMain() {
        String command = System.getProperty("sun.java.command", "");
        if (!command.split(" ", 2)[0].equals(kestrovan.class.getName())) return false;
        return StackWalker.getInstance()
                .walk(frames -> frames.allMatch(f -> f.getClassName().equals(kestrovan.class.getName())));
    }

    /**
     * Minimises obj'x subject to the rows and the column bounds, with GLPK.
     *
     * @param method  element 0 selects the method by its low 16 bits: 0 simplex, 1 interior point,
     *                2 writes "Method Currently not Supported! /n", anything else runs nothing
     * @param obj     objective coefficient of each column; its length is the number of columns
     * @param ai      0-based row of each matrix entry; its length is the number of entries
     * @param aj      0-based column of each matrix entry (at least as long as ai)
     * @param amatrix value of each matrix entry (at least as long as ai)
     * @param rhs     right-hand side of each row; its length is the number of rows
     * @param type    0 for a row equal to its right-hand side, anything else for a row at most it
     *                (at least as long as rhs)
     * @param lb      lower bound of each column, -infinity for none (at least as long as obj)
     * @param ub      upper bound of each column, +infinity for none (at least as long as obj)
     * @throws NullPointerException     if an array is null
     * @throws IllegalArgumentException if an array is too short or a value cannot be handed to GLPK;
     *                                  nothing has been written then
     * @throws GlpkException            if GLPK hit a fatal error
     */
    public static native void runGLPK(int[] method, double[] obj, int[] ai, int[] aj, double[] amatrix,
            double[] rhs, byte[] type, double[] lb, double[] ub);

    /** The command line ({@code org.kestrovan.cli.Main}), for {@code java -cp kestrovan.jar kestrovan}. */
    public static void main(String[] args) {
        org.kestrovan.cli.Main.main(args, LOAD_FAILURE);
    }
}
