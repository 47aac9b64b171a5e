// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
import org.kestrovan.MpsFormatException;

/**
 * The narrow way from the file formats and the internals into what the API keeps to itself: a
 * model made from a reader's arrays, a model's storage, and the exceptions whose constructors are
 * not public. {@link Model} hands over the one implementation when its class is initialised; the
 * package is not exported, so users of the module cannot reach it.
 */
public final class ApiAccess {
    /** What the API package offers its internals. */
    public interface Bridge {
        /** A model that takes the arrays as its storage (its names are checked for repeats). */
        Model newModel(ModelArrays arrays);

        /** The model's storage, the arrays themselves. */
        ModelArrays storage(Model model);

        /** A file refused by a reader or writer; line 0 for none. */
        ModelFileException modelFileException(String file, long line, String problem);

        /** An MPS file the MPS reader refused; line 0 for none. */
        MpsFormatException mpsFormatException(String file, long line, String problem);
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
