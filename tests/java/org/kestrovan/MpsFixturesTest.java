// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;

/**
 * Every file in tests/mps-fixtures once hung or crashed the MPS reader (most were found by
 * {@link MpsMutationTest}); each is read in the three formats under a deadline and must end in a
 * model or a refusal.
 */
class MpsFixturesTest {

    @Test
    void filesThatOnceHungOrCrashedTheReaderEndInTime() throws Exception {
        Path dir = Path.of(System.getProperty("kestrovan.source.dir", "."), "tests", "mps-fixtures");
        List<GuardedReads.Input> inputs = new ArrayList<>();
        try (Stream<Path> files = Files.list(dir)) {
            for (Path file : files.sorted().toList())
                for (ModelFormat format : new ModelFormat[] {ModelFormat.MPS, ModelFormat.FIXED_MPS, ModelFormat.FREE_MPS})
                    inputs.add(new GuardedReads.Input(file.getFileName().toString(), Files.readAllBytes(file), format));
        }
        assertFalse(inputs.isEmpty(), "no fixtures in " + dir);
        List<GuardedReads.Failure> failures = new GuardedReads(10_000, Files.createTempDirectory("mps-fixtures"))
                .run(inputs.iterator());
        assertEquals(List.of(), failures);
    }
}
