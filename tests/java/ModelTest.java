// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.HashMap;
import java.util.Map;
import java.util.Random;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.kestrovan.Model;

/** The model built in code: growth, the matrix's one-entry-per-position rule, the bulk forms, checks. */
class ModelTest {

    private static final double INF = Double.POSITIVE_INFINITY;

    static Model twoByThree() {
        Model m = new Model();
        m.addColumns(new double[] {0, -INF, 1}, new double[] {INF, 5, 1}, new double[] {1, 2, 3});
        m.addRows(new double[] {-INF, 2}, new double[] {4, 2});
        return m;
    }

    @Test
    void singleAndBulkAdditionsGiveIndicesInOrder() {
        Model m = new Model();
        assertEquals(0, m.addColumn(0, 10, -1));
        assertEquals(1, m.addColumns(new double[] {1, 2}, new double[] {3, 4}, new double[] {5, 6}));
        assertEquals(3, m.addColumn(-INF, INF, 0));
        assertEquals(0, m.addRows(new double[] {1}, new double[] {2}));
        assertEquals(1, m.addRow(-INF, 0));
        assertEquals(4, m.columnCount());
        assertEquals(2, m.rowCount());
        assertArrayEquals(new double[] {0, 1, 2, -INF}, m.columnLowers());
        assertArrayEquals(new double[] {10, 3, 4, INF}, m.columnUppers());
        assertArrayEquals(new double[] {-1, 5, 6, 0}, m.costs());
        assertArrayEquals(new double[] {1, -INF}, m.rowLowers());
        assertArrayEquals(new double[] {2, 0}, m.rowUppers());
        assertNull(m.columnName(0));
        m.setColumnName(2, "z");
        m.setRowName(1, "cap");
        assertEquals(2, m.columnIndex("z"));
        assertEquals(1, m.rowIndex("cap"));
        assertEquals(-1, m.columnIndex("cap"));
        m.setInteger(3, true);
        assertEquals(1, m.integerCount());
    }

    @Test
    void setReplacesAndZeroRemovesAgainstAReferenceMap() {
        // Random sets, replacements and removals against a plain map of positions.
        Model m = new Model();
        for (int j = 0; j < 30; j++) m.addColumn(0, INF, 0);
        for (int i = 0; i < 20; i++) m.addRow(-INF, 1);
        m.setMatrix(new int[] {0, 1, 19}, new int[] {0, 0, 29}, new double[] {1, 2, 3});
        Map<Long, Double> reference = new HashMap<>(Map.of(0L, 1.0, 1L << 32, 2.0, (19L << 32) | 29, 3.0));
        Random random = new Random(11);
        for (int step = 0; step < 20000; step++) {
            int i = random.nextInt(20);
            int j = random.nextInt(30);
            double value = random.nextInt(3) == 0 ? 0 : random.nextInt(9) - 4;
            m.set(i, j, value);
            long key = ((long) i << 32) | j;
            if (value == 0) reference.remove(key);
            else reference.put(key, value);
        }
        assertEquals(reference.size(), m.entryCount());
        for (int k = 0; k < m.entryCount(); k++) {
            long key = ((long) m.entryRow(k) << 32) | m.entryColumn(k);
            assertEquals(reference.get(key), m.entryValue(k));
        }
        for (int i = 0; i < 20; i++)
            for (int j = 0; j < 30; j++)
                assertEquals(reference.getOrDefault(((long) i << 32) | j, 0.0), m.get(i, j));
    }

    @Test
    void bulkMatrixFormsAgreeAndKeepTheirOrder() {
        Model byTriplets = twoByThree();
        byTriplets.setMatrix(new int[] {1, 0, 0, 1}, new int[] {2, 0, 1, 0}, new double[] {4, 1, 0, 3});
        Model byColumns = twoByThree();
        byColumns.setMatrixByColumns(new int[] {0, 2, 3, 4}, new int[] {0, 1, 0, 1}, new double[] {1, 3, 0, 4});
        assertArrayEquals(new int[] {1, 0, 0, 1}, byTriplets.entryRows());
        assertArrayEquals(new int[] {0, 0, 1, 2}, byColumns.entryColumns());
        assertArrayEquals(new double[] {1, 3, 0, 4}, byColumns.entryValues());
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++) assertEquals(byTriplets.get(i, j), byColumns.get(i, j));
        // A position set again through set() after a bulk load is replaced, not repeated.
        byColumns.set(1, 2, 9);
        assertEquals(4, byColumns.entryCount());
        assertEquals(9, byColumns.get(1, 2));
    }

    @Test
    void bulkArraysAreCopied() {
        Model m = twoByThree();
        int[] rows = {0};
        double[] values = {5};
        m.setMatrix(rows, new int[] {1}, values);
        rows[0] = 1;
        values[0] = 7;
        assertEquals(5, m.get(0, 1));
        m.entryValues()[0] = 8;
        assertEquals(5, m.entryValue(0));
    }

    @Test
    void refusesBadIndicesShapesRepeatsAndValues() {
        Model m = twoByThree();
        Map<String, Executable> refusals = new java.util.LinkedHashMap<>();
        refusals.put("column 3 does not exist: the model has 3 columns", () -> m.set(0, 3, 1));
        refusals.put("row -1 does not exist: the model has 2 rows", () -> m.rowLower(-1));
        refusals.put("entry 0 does not exist: the model has 0 entries", () -> m.entryRow(0));
        refusals.put("setMatrix: entry 1 has row 2, outside 0..1", () -> m.setMatrix(new int[] {0, 2}, new int[] {0, 0},
                new double[] {1, 1}));
        refusals.put("setMatrix: the entry at row 1, column 2 is given twice", () -> m.setMatrix(new int[] {1, 0, 1},
                new int[] {2, 0, 2}, new double[] {1, 1, 1}));
        refusals.put("setMatrix: rows, columns and values have lengths 1, 1 and 2; they must be equal",
                () -> m.setMatrix(new int[] {0}, new int[] {0}, new double[] {1, 2}));
        refusals.put("setMatrixByColumns: columnStart has 3 elements; the model has 3 columns, so it needs 4",
                () -> m.setMatrixByColumns(new int[] {0, 1, 2}, new int[] {0, 0}, new double[] {1, 1}));
        refusals.put("setMatrixByColumns: columnStart decreases at column 1 (2 then 1)",
                () -> m.setMatrixByColumns(new int[] {0, 2, 1, 2}, new int[] {0, 1}, new double[] {1, 1}));
        refusals.put("setMatrixByColumns: the entry at row 0, column 0 is given twice",
                () -> m.setMatrixByColumns(new int[] {0, 2, 2, 2}, new int[] {0, 0}, new double[] {1, 1}));
        refusals.put("addColumns: lower, upper and cost have lengths 1, 1 and 0; they must be equal",
                () -> m.addColumns(new double[] {0}, new double[] {1}, new double[0]));
        refusals.put("lower bound is NaN", () -> m.addRow(Double.NaN, 1));
        // The bulk calls name the element they refuse.
        refusals.put("upper bound of new column 1 is NaN",
                () -> m.addColumns(new double[] {0, 0}, new double[] {1, Double.NaN}, new double[] {1, 1}));
        refusals.put("cost of new column 0 is NaN: it must be finite",
                () -> m.addColumns(new double[] {0}, new double[] {1}, new double[] {Double.NaN}));
        refusals.put("lower bound of new row 2 is NaN",
                () -> m.addRows(new double[] {0, 0, Double.NaN}, new double[] {1, 1, 1}));
        refusals.put("matrix value of entry 1 is -Infinity: it must be finite",
                () -> m.setMatrix(new int[] {0, 1}, new int[] {0, 0}, new double[] {1, -INF}));
        refusals.put("cost is Infinity: it must be finite", () -> m.addColumn(0, 1, INF));
        refusals.put("matrix value is NaN: it must be finite", () -> m.set(0, 0, Double.NaN));
        refusals.put("objective constant is -Infinity: it must be finite", () -> m.setObjectiveConstant(-INF));
        for (Map.Entry<String, Executable> refusal : refusals.entrySet()) {
            RuntimeException e = assertThrows(RuntimeException.class, refusal.getValue(), refusal.getKey());
            assertEquals(refusal.getKey(), e.getMessage());
            assertEquals(e.getMessage().contains("does not exist") || e.getMessage().contains("outside"),
                    e instanceof IndexOutOfBoundsException, e.toString());
        }
        // Nothing refused has changed the model.
        assertEquals(3, m.columnCount());
        assertEquals(2, m.rowCount());
        assertEquals(0, m.entryCount());
    }
}
