// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The process's minor page faults so far (field 10 of /proc/self/stat): pages the kernel had to map
 * in, each a costly trap on a virtual machine. Counts every thread's, the JVM's own included; in a
 * steady state of calls those are few. The benchmarks print them per call beside each time.
 */
final class PageFaults {
    private PageFaults() {
    }

    static long minor() throws IOException {
        String stat = Files.readString(Path.of("/proc/self/stat"), StandardCharsets.US_ASCII);
        String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
        return Long.parseLong(fields[7]);  // fields[0] is field 3, the state
    }
}
