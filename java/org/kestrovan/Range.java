// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * One range of a {@link Ranging}: two values of a cost or an activity and the objective at each,
 * {@code lower <= upper}. An end without a limit is infinite, and so is the objective there where
 * it grows without end in that direction.
 *
 * <p>The two values are sorted ascending, each with its objective. For a basic row's or column's
 * activity range ({@link Ranging#columnActivityRange}, {@link Ranging#rowActivityRange}) they are
 * the activities at the two ends of its cost range, and the activity at the cost range's lower end
 * can be {@link #upper()}: do not pair the ends of the two ranges by name.
 *
 * @param lower            the lower end
 * @param upper            the upper end
 * @param objectiveAtLower the objective (constant included) at the lower end
 * @param objectiveAtUpper the objective (constant included) at the upper end
 */
public record Range(double lower, double upper, double objectiveAtLower, double objectiveAtUpper) {

    /**
     * {@return whether the value lies within the range, ends included}
     *
     * @param value the value
     */
    public boolean contains(double value) {
        return lower <= value && value <= upper;
    }
}
