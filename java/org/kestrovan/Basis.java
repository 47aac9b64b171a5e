// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Arrays;
import java.util.Objects;

/**
 * A simplex basis: a status for each row and each column of a model. {@link Solution#basis()} gives
 * the basis an LP's solve ended on, and {@link Options#warmStart} starts a later solve from it.
 * Immutable; two bases are equal when they have the same statuses.
 *
 * <p>A row's status is that of its activity {@code a'x} between the row's bounds. A basis of a
 * model with m rows has m basic rows and columns; the others are at a bound (or free and 0).
 */
public final class Basis {

    /** The status of a row or column in a basis (GLPK's own five). */
    public enum Status {
        /** Basic: its value follows from the others'. */
        BASIC(Solver.BASIS_BASIC),
        /** Non-basic at its lower bound. */
        AT_LOWER(Solver.BASIS_AT_LOWER),
        /** Non-basic at its upper bound. */
        AT_UPPER(Solver.BASIS_AT_UPPER),
        /** Non-basic, without bounds, at 0. */
        FREE(Solver.BASIS_FREE),
        /** Non-basic, with equal bounds, at that value. */
        FIXED(Solver.BASIS_FIXED);

        final int code;

        Status(int code) {
            this.code = code;
        }

        static Status of(int code) {
            for (Status s : values())
                if (s.code == code) return s;
            throw new IllegalArgumentException("no basis status has code " + code);
        }
    }

    // The rows' codes, then the columns'.
    private final int[] codes;
    private final int rows;

    Basis(int[] codes, int rows) {
        for (int code : codes) Status.of(code);
        this.codes = codes;
        this.rows = rows;
    }

    /**
     * A basis from the statuses of the rows and of the columns, for instance a basis of a model with
     * rows added: the old basis's statuses and the new rows {@link Status#BASIC}. Whether it is a
     * basis of the model is found when a solve starts from it ({@link Options#warmStart}).
     *
     * @param rowStatuses    a status per row, in the model's row order
     * @param columnStatuses a status per column, in the model's column order
     * @return the basis, holding copies of the statuses
     * @throws NullPointerException if an array or a status is null
     */
    public static Basis of(Status[] rowStatuses, Status[] columnStatuses) {
        Objects.requireNonNull(rowStatuses, "rowStatuses");
        Objects.requireNonNull(columnStatuses, "columnStatuses");
        int[] codes = new int[rowStatuses.length + columnStatuses.length];
        for (int i = 0; i < rowStatuses.length; i++) {
            if (rowStatuses[i] == null) throw new NullPointerException("row " + i + " has no status");
            codes[i] = rowStatuses[i].code;
        }
        for (int j = 0; j < columnStatuses.length; j++) {
            if (columnStatuses[j] == null) throw new NullPointerException("column " + j + " has no status");
            codes[rowStatuses.length + j] = columnStatuses[j].code;
        }
        return new Basis(codes, rowStatuses.length);
    }

    /** {@return the number of rows} */
    public int rowCount() {
        return rows;
    }

    /** {@return the number of columns} */
    public int columnCount() {
        return codes.length - rows;
    }

    /**
     * {@return the status of a row}
     *
     * @param row the row's index
     * @throws IndexOutOfBoundsException if there is no such row
     */
    public Status rowStatus(int row) {
        Objects.checkIndex(row, rows);
        return Status.of(codes[row]);
    }

    /**
     * {@return the status of a column}
     *
     * @param column the column's index
     * @throws IndexOutOfBoundsException if there is no such column
     */
    public Status columnStatus(int column) {
        Objects.checkIndex(column, columnCount());
        return Status.of(codes[rows + column]);
    }

    /** {@return the status of each row, a new array} */
    public Status[] rowStatuses() {
        return statuses(0, rows);
    }

    /** {@return the status of each column, a new array} */
    public Status[] columnStatuses() {
        return statuses(rows, codes.length);
    }

    /**
     * {@return how many rows and columns have the status}
     *
     * @param status the status
     */
    public int count(Status status) {
        int count = 0;
        for (int code : codes)
            if (code == status.code) count++;
        return count;
    }

    // The codes as the native call takes them, a copy it may overwrite.
    int[] codes() {
        return codes.clone();
    }

    private Status[] statuses(int from, int to) {
        Status[] statuses = new Status[to - from];
        for (int k = from; k < to; k++) statuses[k - from] = Status.of(codes[k]);
        return statuses;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof Basis b && b.rows == rows && Arrays.equals(b.codes, codes);
    }

    @Override
    public int hashCode() {
        return 31 * rows + Arrays.hashCode(codes);
    }

    /** {@return the sizes and how many rows and columns have each status, e.g. "Basis[27 rows, 32 columns: 27 BASIC, 32 AT_LOWER]"} */
    @Override
    public String toString() {
        StringBuilder s = new StringBuilder("Basis[").append(rows).append(" rows, ").append(columnCount())
                .append(" columns");
        String separator = ": ";
        for (Status status : Status.values()) {
            int count = count(status);
            if (count == 0) continue;
            s.append(separator).append(count).append(' ').append(status);
            separator = ", ";
        }
        return s.append(']').toString();
    }
}
