// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.Objects;

/**
 * Where each name is among a model's columns (or rows): an open-addressing table of indices
 * (linear probing, removal by shifting back, so no marks pile up), the names themselves left in
 * the model's array, which each call is given. A name is in the table at most once; four bytes a
 * slot, at most half of them used.
 */
public final class NameIndex {
    private int[] slots;  // index + 1; 0 for an empty slot
    private int size;

    private NameIndex(int expected) {
        slots = new int[Integer.highestOneBit(Math.max(8, expected * 2 + 1)) << 1];
    }

    /**
     * The index of the names[0..count), null ones left out.
     *
     * @throws IllegalArgumentException if a name is there twice, naming it and both indices
     */
    public static NameIndex of(String[] names, int count, String what) {
        NameIndex index = new NameIndex(count);
        if (names == null) return index;
        for (int k = 0; k < count; k++) {
            String name = names[k];
            if (name == null) continue;
            int other = index.get(names, name);
            if (other >= 0) throw taken(what, name, other, k);
            index.add(names, k);
        }
        return index;
    }

    /** The refusal of a name that another column (row) already has. */
    public static IllegalArgumentException taken(String what, String name, int holder, int index) {
        return new IllegalArgumentException("the " + what + " name '" + name + "' is " + what + " " + holder
                + "'s; " + what + " " + index + " cannot have it too (names are unique among " + what + "s)");
    }

    /**
     * Sets names[k] to name (null for none), keeping the table up to date.
     *
     * @throws IllegalArgumentException if another index has that name; nothing changes then
     */
    public void rename(String[] names, int k, String name, String what) {
        String old = names[k];
        if (Objects.equals(old, name)) return;
        if (name != null) {
            int holder = get(names, name);
            if (holder >= 0) throw taken(what, name, holder, k);
        }
        if (old != null) remove(names, k);
        names[k] = name;
        if (name != null) add(names, k);
    }

    private int home(String name) {
        return (name.hashCode() * 0x9E3779B9) >>> (32 - Integer.numberOfTrailingZeros(slots.length));
    }

    /** {@return the index whose name this is, or -1} */
    public int get(String[] names, String name) {
        int mask = slots.length - 1;
        for (int p = home(name);; p = (p + 1) & mask) {
            int k = slots[p] - 1;
            if (k < 0) return -1;
            if (name.equals(names[k])) return k;
        }
    }

    /** Adds index k under names[k], which no other index in the table has. */
    public void add(String[] names, int k) {
        if ((size + 1) * 2 > slots.length) grow(names);
        place(names[k], k);
        size++;
    }

    /** Removes index k, still under names[k]. */
    public void remove(String[] names, int k) {
        int mask = slots.length - 1;
        int p = home(names[k]);
        while (slots[p] != k + 1) p = (p + 1) & mask;
        // Entries after the hole that probed past it move back into it.
        for (int q = (p + 1) & mask; slots[q] != 0; q = (q + 1) & mask) {
            int h = home(names[slots[q] - 1]);
            boolean stays = p <= q ? p < h && h <= q : p < h || h <= q;
            if (!stays) {
                slots[p] = slots[q];
                p = q;
            }
        }
        slots[p] = 0;
        size--;
    }

    private void place(String name, int k) {
        int mask = slots.length - 1;
        int p = home(name);
        while (slots[p] != 0) p = (p + 1) & mask;
        slots[p] = k + 1;
    }

    private void grow(String[] names) {
        int[] old = slots;
        slots = new int[old.length * 2];
        for (int slot : old)
            if (slot != 0) place(names[slot - 1], slot - 1);
    }
}
