// SPDX-License-Identifier: GPL-3.0-or-later
/**
 * Solves linear and mixed-integer programs with GLPK: build a {@link org.kestrovan.Model} (or read
 * one from a file with {@link org.kestrovan.Model#read}, in a {@link org.kestrovan.ModelFormat}) and hand it to
 * {@link org.kestrovan.Solver#solve}. The jar carries the native libraries for the platforms it was
 * built for and loads the one for the running platform by itself.
 */
module org.kestrovan {
    exports org.kestrovan;
}
