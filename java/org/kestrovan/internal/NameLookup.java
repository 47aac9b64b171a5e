// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

/**
 * The index of a name among the columns (or rows) of a solution or ranging, by a {@link NameIndex}
 * built over the names the first time one is looked up, so that reading every value by name takes
 * time in proportion to the names rather than to their square. The names are the model's copy at
 * the solve, unique as the model keeps them. Safe for several threads: the index is built whole
 * before it is published.
 */
public final class NameLookup {
    private final String[] names;
    private final String what;
    private volatile NameIndex index;

    /**
     * @param names the names (null where nothing has a name); not changed after this
     * @param what  "column" or "row", for messages
     */
    public NameLookup(String[] names, String what) {
        this.names = names;
        this.what = what;
    }

    /**
     * {@return the index of the name}
     *
     * @throws IllegalArgumentException where nothing has that name
     */
    public int indexOf(String name) {
        NameIndex built = index;
        if (built == null) index = built = NameIndex.of(names, names == null ? 0 : names.length, what);
        int k = names == null ? -1 : built.get(names, java.util.Objects.requireNonNull(name, what + " name"));
        if (k < 0) throw new IllegalArgumentException("no " + what + " named '" + name + "'");
        return k;
    }
}
