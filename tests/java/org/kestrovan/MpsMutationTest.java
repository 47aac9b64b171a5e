// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Iterator;
import java.util.List;
import java.util.NoSuchElementException;
import java.util.Random;
import java.util.stream.Stream;
import java.util.zip.GZIPOutputStream;

import org.junit.jupiter.api.Test;

/**
 * The MPS reader on files broken on purpose, for a time budget: the sample files cut at every
 * length (those up to 24 KiB) and, from a fixed seed, bytes flipped, ranges deleted and repeated,
 * two files spliced, lines moved between files, line ends taken away and gzip streams broken;
 * each read in one of the three formats under a deadline (see {@link GuardedReads}). An input that hangs or crashes
 * the reader is written to the folder named by kestrovan.mutation.found, to be kept in
 * tests/mps-fixtures/, which {@link MpsFixturesTest} reads every time and which seeds this test.
 *
 * <p>Properties: kestrovan.mutation.seconds (the budget, default 90), kestrovan.mutation.seed
 * (default 23), kestrovan.mutation.deadline.ms (per read, default 10000), kestrovan.mutation.found
 * (default mps-mutation-found in the working folder).
 */
class MpsMutationTest {

    static final ModelFormat[] FORMATS = {ModelFormat.MPS, ModelFormat.FIXED_MPS, ModelFormat.FREE_MPS};
    /** Files up to this size are cut at every length; larger ones at random lengths. */
    static final int EVERY_CUT_LIMIT = 24 * 1024;
    /** Bytes a flip favours: the ones the reader's grammar turns on. */
    static final byte[] TELLING = " \t\r\n*$'-+.0123456789eEdDNLGEMXUPFIRSB\u0000\u007f\u00ff".getBytes(
            java.nio.charset.StandardCharsets.ISO_8859_1);

    record Seed(String name, byte[] bytes) {
    }

    /** The project's example, the fixtures, Debian's CoinUtils samples and GLPK's examples, those present. */
    static List<Seed> seeds() throws IOException {
        Path source = Path.of(System.getProperty("kestrovan.source.dir", "."));
        List<Seed> seeds = new ArrayList<>();
        for (Path dir : List.of(source.resolve("examples"), source.resolve("tests/mps-fixtures"),
                Path.of("/usr/share/coin/Data/Sample"), Path.of("/usr/share/doc/glpk-utils/examples"))) {
            if (!Files.isDirectory(dir)) continue;
            try (Stream<Path> files = Files.list(dir)) {
                for (Path file : files.filter(f -> f.toString().endsWith(".mps")).sorted().toList())
                    seeds.add(new Seed(file.getFileName().toString(), Files.readAllBytes(file)));
            }
        }
        return seeds;
    }

    @Test
    void brokenSampleFilesEndInAModelOrARefusalInTime() throws Exception {
        long budget = Long.getLong("kestrovan.mutation.seconds", 90) * 1_000_000_000L;
        long seed = Long.getLong("kestrovan.mutation.seed", 23);
        long deadline = Long.getLong("kestrovan.mutation.deadline.ms", 10_000);
        Path found = Path.of(System.getProperty("kestrovan.mutation.found", "mps-mutation-found"));
        List<Seed> seeds = seeds();
        assertTrue(seeds.size() >= 2, "no sample files found");
        Mutations inputs = new Mutations(seeds, new Random(seed), System.nanoTime() + budget);
        GuardedReads reads = new GuardedReads(deadline, found.toAbsolutePath());
        List<GuardedReads.Failure> failures = reads.run(inputs);
        System.out.printf("%d reads of %d seed files (%d cuts at every length, %d mutations), seed %d%n",
                reads.reads(), seeds.size(), inputs.cuts, inputs.mutations, seed);
        assertTrue(failures.isEmpty(), failures.size() + " inputs hung or crashed the reader; keep them in"
                + " tests/mps-fixtures/:\n" + String.join("\n", failures.stream().map(Object::toString).toList()));
    }

    /**
     * Every cut of each small seed (in the three formats in turn) and random mutations, taking
     * turns until the time is up (only mutations once the cuts are done).
     */
    static final class Mutations implements Iterator<GuardedReads.Input> {
        private final List<Seed> seeds;
        private final Random random;
        private final long endAt;
        private int seedIndex;
        private int cutLength;
        long cuts;
        long mutations;

        Mutations(List<Seed> seeds, Random random, long endAt) {
            this.seeds = seeds;
            this.random = random;
            this.endAt = endAt;
        }

        @Override
        public boolean hasNext() {
            return System.nanoTime() < endAt;
        }

        @Override
        public GuardedReads.Input next() {
            if (!hasNext()) throw new NoSuchElementException();
            // Cuts and mutations take turns, so a short budget gets some of each.
            boolean cutTurn = (cuts + mutations) % 2 == 0;
            while (cutTurn && seedIndex < seeds.size()) {
                Seed s = seeds.get(seedIndex);
                if (s.bytes().length > EVERY_CUT_LIMIT || cutLength > s.bytes().length) {
                    seedIndex++;
                    cutLength = 0;
                    continue;
                }
                int length = cutLength++;
                cuts++;
                return new GuardedReads.Input(s.name() + "[cut " + length + "]",
                        Arrays.copyOf(s.bytes(), length), FORMATS[length % FORMATS.length]);
            }
            mutations++;
            Seed a = pick();
            StringBuilder how = new StringBuilder(a.name());
            byte[] bytes = mutate(a.bytes(), how);
            if (random.nextInt(3) == 0) bytes = mutate(bytes, how);
            if (random.nextInt(16) == 0) {
                bytes = gzip(bytes);
                how.append(" gzip");
                if (random.nextBoolean()) bytes = mutate(bytes, how);
            }
            return new GuardedReads.Input(how.toString(), bytes, FORMATS[random.nextInt(FORMATS.length)]);
        }

        private Seed pick() {
            return seeds.get(random.nextInt(seeds.size()));
        }

        private byte[] mutate(byte[] in, StringBuilder how) {
            int n = in.length;
            switch (random.nextInt(8)) {
                case 0 -> {
                    int at = random.nextInt(n + 1);
                    how.append(" cut ").append(at);
                    return Arrays.copyOf(in, at);
                }
                case 1 -> {
                    byte[] out = in.clone();
                    int flips = 1 + random.nextInt(4);
                    how.append(" flip");
                    for (int k = 0; k < flips && n > 0; k++) {
                        int at = random.nextInt(n);
                        out[at] = random.nextBoolean() ? TELLING[random.nextInt(TELLING.length)] : (byte) random.nextInt(256);
                        how.append(' ').append(at);
                    }
                    return out;
                }
                case 2 -> {
                    int from = random.nextInt(n + 1);
                    int to = Math.min(n, from + random.nextInt(80));
                    how.append(" delete ").append(from).append('-').append(to);
                    return concat(Arrays.copyOfRange(in, 0, from), Arrays.copyOfRange(in, to, n));
                }
                case 3 -> {
                    int from = random.nextInt(n + 1);
                    int to = Math.min(n, from + random.nextInt(200));
                    int at = random.nextInt(n + 1);
                    int times = 1 + random.nextInt(random.nextInt(8) == 0 ? 1000 : 3);
                    how.append(" repeat ").append(from).append('-').append(to).append(" x").append(times).append(" at ")
                            .append(at);
                    byte[] piece = Arrays.copyOfRange(in, from, to);
                    byte[] repeated = new byte[piece.length * times];
                    for (int k = 0; k < times; k++) System.arraycopy(piece, 0, repeated, k * piece.length, piece.length);
                    return concat(Arrays.copyOfRange(in, 0, at), repeated, Arrays.copyOfRange(in, at, n));
                }
                case 4 -> {
                    Seed b = pick();
                    int at = random.nextInt(n + 1);
                    int from = random.nextInt(b.bytes().length + 1);
                    how.append(" splice ").append(at).append(' ').append(b.name()).append(' ').append(from);
                    return concat(Arrays.copyOfRange(in, 0, at), Arrays.copyOfRange(b.bytes(), from, b.bytes().length));
                }
                case 5 -> {
                    Seed b = pick();
                    int[] line = lineAt(b.bytes(), random.nextInt(b.bytes().length + 1));
                    int at = lineAt(in, random.nextInt(n + 1))[0];
                    how.append(" line of ").append(b.name()).append(" at ").append(at);
                    return concat(Arrays.copyOfRange(in, 0, at), Arrays.copyOfRange(b.bytes(), line[0], line[1]),
                            Arrays.copyOfRange(in, at, n));
                }
                case 6 -> {
                    // Line ends taken away or turned into carriage returns from a point on.
                    byte[] out = in.clone();
                    int from = random.nextInt(n + 1);
                    byte end = random.nextBoolean() ? (byte) ' ' : (byte) '\r';
                    how.append(" line ends to ").append(end).append(" from ").append(from);
                    for (int k = from; k < n; k++) if (out[k] == '\n') out[k] = end;
                    return out;
                }
                default -> {
                    // Cut right before a line end, so the last line has none.
                    int at = random.nextInt(n + 1);
                    while (at < n && in[at] != '\n') at++;
                    how.append(" cut before line end ").append(at);
                    return Arrays.copyOf(in, at);
                }
            }
        }

        /** [start, end) of the line holding position at, its line end included. */
        private static int[] lineAt(byte[] bytes, int at) {
            int s = at;
            while (s > 0 && bytes[s - 1] != '\n') s--;
            int e = at;
            while (e < bytes.length && bytes[e] != '\n') e++;
            return new int[] {s, Math.min(bytes.length, e + 1)};
        }

        private static byte[] concat(byte[]... parts) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            for (byte[] p : parts) out.writeBytes(p);
            return out.toByteArray();
        }

        private static byte[] gzip(byte[] bytes) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            try (GZIPOutputStream zip = new GZIPOutputStream(out)) {
                zip.write(bytes);
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            return out.toByteArray();
        }
    }
}
