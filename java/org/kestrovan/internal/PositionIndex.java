// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.Arrays;

/** Open-addressing map from a (row, column) position to its entry number; removal leaves a mark. */
public final class PositionIndex {
    private static final long EMPTY = -1L;
    private static final int REMOVED = -1;
    private long[] keys;
    private int[] values;
    private int used;

    public PositionIndex(int expected) {
        int capacity = Integer.highestOneBit(Math.max(16, expected * 2 + 1)) << 1;
        keys = new long[capacity];
        Arrays.fill(keys, EMPTY);
        values = new int[capacity];
    }

    /** {@return the index of the first count entries' positions} */
    public static PositionIndex of(int[] rows, int[] columns, int count) {
        PositionIndex index = new PositionIndex(count);
        for (int k = 0; k < count; k++) index.put(key(rows[k], columns[k]), k);
        return index;
    }

    public static long key(int row, int column) {
        return ((long) row << 32) | (column & 0xffffffffL);
    }

    private static int hash(long key) {
        long h = key * 0x9E3779B97F4A7C15L;
        return (int) (h ^ (h >>> 29));
    }

    public int get(long key) {
        int mask = keys.length - 1;
        for (int p = hash(key) & mask;; p = (p + 1) & mask) {
            if (keys[p] == EMPTY) return -1;
            if (keys[p] == key) return values[p];
        }
    }

    public void put(long key, int value) {
        int mask = keys.length - 1;
        int p = hash(key) & mask;
        while (keys[p] != EMPTY && keys[p] != key) p = (p + 1) & mask;
        if (keys[p] == EMPTY) {
            keys[p] = key;
            if (++used * 2 > keys.length) {
                values[p] = value;
                rehash();
                return;
            }
        }
        values[p] = value;
    }

    public void remove(long key) {
        int mask = keys.length - 1;
        for (int p = hash(key) & mask; keys[p] != EMPTY; p = (p + 1) & mask) {
            if (keys[p] == key) {
                values[p] = REMOVED;
                return;
            }
        }
    }

    private void rehash() {
        long[] oldKeys = keys;
        int[] oldValues = values;
        keys = new long[oldKeys.length * 2];
        Arrays.fill(keys, EMPTY);
        values = new int[keys.length];
        used = 0;
        for (int p = 0; p < oldKeys.length; p++)
            if (oldKeys[p] != EMPTY && oldValues[p] != REMOVED) put(oldKeys[p], oldValues[p]);
    }
}
