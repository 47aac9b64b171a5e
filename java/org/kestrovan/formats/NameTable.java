// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * Names by their bytes: an open-addressing table of ids (0, 1, 2... in order of arrival),
 * the bytes kept in one pool, one String made per name.
 */
final class NameTable {
    private byte[] pool = new byte[1 << 12];
    private int poolSize;
    private int[] start = new int[64];
    private int[] length = new int[64];
    private int[] hashes = new int[64];
    private String[] strings = new String[64];
    private int[] slots = new int[128];
    int count;

    static int hash(byte[] bytes, int s, int e) {
        int h = 0x811c9dc5;
        for (int k = s; k < e; k++) h = (h ^ bytes[k]) * 0x01000193;
        return h ^ (h >>> 16);
    }

    int find(byte[] bytes, int s, int e, int hash) {
        int mask = slots.length - 1;
        for (int p = hash & mask;; p = (p + 1) & mask) {
            int id = slots[p] - 1;
            if (id < 0) return -1;
            if (hashes[id] == hash && equals(id, bytes, s, e)) return id;
        }
    }

    boolean equals(int id, byte[] bytes, int s, int e) {
        return Arrays.equals(pool, start[id], start[id] + length[id], bytes, s, e);
    }

    /** Adds a name not in the table yet and returns its id. */
    int add(byte[] bytes, int s, int e, int hash) {
        int n = e - s;
        if (poolSize + n > pool.length) pool = Arrays.copyOf(pool, Math.max(pool.length * 2, poolSize + n));
        System.arraycopy(bytes, s, pool, poolSize, n);
        if (count == start.length) {
            int capacity = count * 2;
            start = Arrays.copyOf(start, capacity);
            length = Arrays.copyOf(length, capacity);
            hashes = Arrays.copyOf(hashes, capacity);
            strings = Arrays.copyOf(strings, capacity);
        }
        int id = count++;
        start[id] = poolSize;
        length[id] = n;
        hashes[id] = hash;
        strings[id] = new String(bytes, s, n, StandardCharsets.UTF_8);
        poolSize += n;
        if (count * 2 > slots.length) {
            slots = new int[slots.length * 2];
            for (int k = 0; k < count; k++) place(k);
        } else {
            place(id);
        }
        return id;
    }

    String string(int id) {
        return strings[id];
    }

    /** The name as messages quote it. */
    String quoted(int id) {
        return MpsScanner.quote(pool, start[id], start[id] + length[id]);
    }

    private void place(int id) {
        int mask = slots.length - 1;
        int p = hashes[id] & mask;
        while (slots[p] != 0) p = (p + 1) & mask;
        slots[p] = id + 1;
    }
}
