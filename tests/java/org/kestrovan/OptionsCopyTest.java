// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.function.Consumer;

import org.junit.jupiter.api.Test;

/**
 * Options.copy() copies every setting. The settings are Options' fields, found by reflection, so
 * a setting added to Options makes this test fail until the options below set it away from its
 * default (and until copy() copies it).
 */
class OptionsCopyTest {

    /** Options with every setting away from its default, set through the public setters. */
    static Options everySettingChanged(Consumer<String> log, Consumer<Incumbent> incumbents, Basis basis) {
        return new Options().method(Method.DUAL_SIMPLEX).presolve(false).scale(false).timeLimit(7.5)
                .iterationLimit(0).mipGap(0.25).relaxIntegers(true).log(log).mipStart(new double[] {1, 2, 3})
                .onIncumbent(incumbents).warmStart(basis).ranging(true).cuts(Cut.MIR, Cut.CLIQUE)
                .branching(Branching.PSEUDOCOST).backtracking(Backtracking.DEPTH_FIRST).feasibilityPump(true)
                .proximitySearch(2).roundingHeuristic(false).mipPresolve(false).pricing(Pricing.TEXTBOOK)
                .ratioTest(RatioTest.TEXTBOOK).primalTolerance(1e-6).dualTolerance(1e-5).pivotTolerance(1e-8);
    }

    static List<Field> settings() {
        List<Field> fields = new ArrayList<>();
        for (Field field : Options.class.getDeclaredFields()) {
            if (Modifier.isStatic(field.getModifiers()) || field.isSynthetic()) continue;
            field.setAccessible(true);
            fields.add(field);
        }
        return fields;
    }

    static boolean same(Object a, Object b) {
        if (a instanceof double[] x && b instanceof double[] y) return java.util.Arrays.equals(x, y);
        return Objects.equals(a, b);
    }

    @Test
    void aCopyHasEverySettingOfTheOriginal() throws Exception {
        Consumer<String> log = line -> { };
        Consumer<Incumbent> incumbents = incumbent -> { };
        Basis basis = Basis.of(new Basis.Status[] {Basis.Status.BASIC}, new Basis.Status[] {Basis.Status.AT_LOWER});
        Options original = everySettingChanged(log, incumbents, basis);
        Options copy = original.copy();
        Options defaults = new Options();
        for (Field field : settings()) {
            assertFalse(same(field.get(defaults), field.get(original)),
                    "setting " + field.getName() + " is at its default in everySettingChanged(): set it there");
            assertTrue(same(field.get(original), field.get(copy)), "setting " + field.getName() + " not copied");
        }
        assertSame(log, copy.logConsumer);
        assertSame(incumbents, copy.incumbentConsumer);
        assertSame(basis, copy.warmStart());
        assertEquals(Options.Log.CONSUMER, copy.log());

        // Each object goes its own way afterwards: the MIP start's array is not shared either.
        assertNotSame(original.mipStart, copy.mipStart);
        copy.method(Method.INTERIOR).timeLimit(1).log(Options.Log.NONE);
        copy.mipStart[0] = 99;
        assertEquals(Method.DUAL_SIMPLEX, original.method());
        assertEquals(7.5, original.timeLimit());
        assertEquals(Options.Log.CONSUMER, original.log());
        assertArrayEquals(new double[] {1, 2, 3}, original.mipStart());
        // Nor is the set of cuts.
        assertNotSame(original.cuts, copy.cuts);
        copy.allCuts();
        assertEquals(java.util.EnumSet.of(Cut.MIR, Cut.CLIQUE), original.cuts());
    }

    @Test
    void aCopyOfTheDefaultsHasTheDefaults() throws Exception {
        Options defaults = new Options(), copy = defaults.copy();
        for (Field field : settings())
            assertTrue(same(field.get(defaults), field.get(copy)), field.getName());
    }
}
