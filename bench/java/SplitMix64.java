// SPDX-License-Identifier: GPL-3.0-or-later
/** splitmix64, written as in bench_model.h, so the Java and C++ benchmarks generate the same models. */
final class SplitMix64 {
    private long state;

    SplitMix64(long seed) {
        state = seed;
    }

    long next() {
        long z = (state += 0x9E3779B97F4A7C15L);
        z = (z ^ (z >>> 30)) * 0xBF58476D1CE4E5B9L;
        z = (z ^ (z >>> 27)) * 0x94D049BB133111EBL;
        return z ^ (z >>> 31);
    }

    int below(long bound) {
        return (int) Long.remainderUnsigned(next(), bound);
    }
}
