// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.Map;
import java.util.function.BiFunction;
import java.util.function.Function;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
import org.kestrovan.MpsFormatException;
import org.kestrovan.Solution;

/**
 * The narrow way from the file formats and the internals into what the API keeps to itself: a
 * model made from a reader's arrays, a model's storage, the exceptions whose constructors are not
 * public, and a race's solution (its settings labelled, its bound the best over all). {@link Model} hands over the one implementation when its class is initialised; the
 * package is not exported, so users of the module cannot reach it.
 */
public final class ApiAccess {
    /**
     * What the API package offers its internals.
     *
     * @param newModel           a model that takes the arrays as its storage (its names checked
     *                           for repeats)
     * @param storage            the model's storage, the arrays themselves
     * @param modelFileException a file refused by a reader or writer (line 0 for none)
     * @param mpsFormatException an MPS file the MPS reader refused (line 0 for none)
     * @param withSettings       the solution with these settings as the ones it was found with
     * @param withBound          the same solution with another best bound, gap and seconds
     */
    public record Bridge(Function<ModelArrays, Model> newModel, Function<Model, ModelArrays> storage,
            FileFault<ModelFileException> modelFileException, FileFault<MpsFormatException> mpsFormatException,
            BiFunction<Solution, Map<String, Object>, Solution> withSettings, Rebound withBound) {
    }

    /** Makes a solution's copy with another best bound, gap and seconds. */
    public interface Rebound {
        Solution of(Solution solution, double bestBound, double gap, double seconds);
    }

    /** Makes the exception for a fault in a file. */
    public interface FileFault<E extends Exception> {
        E of(String file, long line, String problem);
    }

    private static volatile Bridge bridge;

    private ApiAccess() {
    }

    /** Called once, by the model's class initialiser. */
    public static void register(Bridge implementation) {
        if (bridge != null) throw new IllegalStateException("the API's bridge is set already");
        bridge = implementation;
    }

    /** {@return the bridge, the model's class initialised first where nothing has used it yet} */
    public static Bridge api() {
        Bridge current = bridge;
        if (current != null) return current;
        try {
            Class.forName(Model.class.getName(), true, Model.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            throw new IllegalStateException(e);
        }
        return bridge;
    }
}
