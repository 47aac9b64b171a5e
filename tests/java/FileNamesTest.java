// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.net.URI;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

import org.kestrovan.Model;

/**
 * File names a user meets: names the locale's encoding cannot read (anything beyond ASCII under
 * LANG=C, a byte that is not UTF-8 under a UTF-8 locale), names with a newline or an escape
 * character, and a plain-text LP file named .lp.gz. Each is read, solved and written under its own
 * bytes; messages and the summary line show such characters as \xNN, one line per model.
 */
class FileNamesTest {
    private static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");

    @TempDir
    Path dir;

    /** A file name as bytes, written as a URI path escapes them (%FF), and how messages show it. */
    record Name(String escapedBytes, String shown) {
    }

    static final List<Name> NAMES = List.of(new Name("%C3%A9t%C3%A9", "\u00e9t\u00e9"),
            new Name("bad%FF", "bad\\xff"), new Name("new%0Aline", "new\\x0aline"),
            new Name("esc%1B%5B31m", "esc\\x1b[31m"));

    // The path of the name's bytes in folder, whatever the test JVM's own locale.
    static Path named(Path folder, String escapedBytes) {
        return Path.of(URI.create(folder.toUri() + escapedBytes));
    }

    // The command with the last argument given as printf's %b escapes (\0377 for byte 0xff): the
    // JVM cannot pass a byte its own encoding does not hold, a shell can.
    static ChildJvm.Result kestrovanIn(String locale, String lastArgument, String... args) {
        List<String> command = new ArrayList<>(List.of("sh", "-c", "exec \"$@\" \"$(printf '%b' \"$LAST\")\"", "sh",
                ChildJvm.javaExecutable(), "-jar", ChildJvm.buildDir().resolve("kestrovan.jar").toString()));
        command.addAll(List.of(args));
        return ChildJvm.runCommand(command, Map.of("LANG", locale, "LC_ALL", locale, "LAST", lastArgument));
    }

    // %XX escapes as printf's %b takes them.
    static String printfEscapes(String escapedBytes) {
        StringBuilder out = new StringBuilder();
        for (int k = 0; k < escapedBytes.length(); k++) {
            char c = escapedBytes.charAt(k);
            if (c == '%') {
                out.append("\\0").append(Integer.toOctalString(Integer.parseInt(escapedBytes.substring(k + 1, k + 3), 16)));
                k += 2;
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }

    static TreeSet<String> rawNames(Path folder) throws IOException {
        try (Stream<Path> entries = Files.list(folder)) {
            TreeSet<String> names = new TreeSet<>();
            entries.forEach(p -> {
                String uri = p.toUri().getRawPath();
                names.add(uri.substring(uri.lastIndexOf('/') + 1));
            });
            return names;
        }
    }

    /**
     * Each name as a model file given on the command line and in a folder, under LANG=C and under
     * a UTF-8 locale: the model is solved, its result has the model's own bytes with .json, and its
     * summary line shows the name escaped, on one line.
     */
    @Test
    void everyNameIsSolvedAndWrittenUnderItsOwnBytes() throws Exception {
        Path models = Files.createDirectories(dir.resolve("models"));
        for (Name name : NAMES) Files.copy(ChildJvm.sourceDir().resolve("examples/feed-mix.mps"),
                named(models, name.escapedBytes + ".mps"));
        for (String locale : List.of("C", "C.UTF-8")) {
            for (Name name : NAMES) {
                Path out = Files.createDirectories(dir.resolve("out-" + locale + "-" + NAMES.indexOf(name)));
                ChildJvm.Result r = kestrovanIn(locale, printfEscapes(models + "/" + name.escapedBytes + ".mps"),
                        "solve", "--output", out + "/");
                String what = locale + " " + name + ": " + r;
                assertEquals(0, r.exitCode, what);
                assertEquals("", r.stderr, what);
                // Under LANG=C the output cannot show beyond ASCII either: escaped too.
                String shown = locale.equals("C") ? name.shown.replace("\u00e9", "\\xc3\\xa9") : name.shown;
                assertTrue(r.stdout.matches("\\Q" + shown + "\\E +OPTIMAL +262\\.0001672 .*\n"), what);
                assertEquals(new TreeSet<>(List.of(name.escapedBytes + ".json")), rawNames(out), what);
            }
            Path out = Files.createDirectories(dir.resolve("out-" + locale + "-folder"));
            ChildJvm.Result r = kestrovanIn(locale, models + "/", "solve", "--output", out + "/");
            assertEquals(0, r.exitCode, r::toString);
            assertEquals(NAMES.size(), r.stdout.lines().filter(l -> l.contains(" OPTIMAL ")).count(), r::toString);
            assertEquals(NAMES.size(), r.stdout.lines().count(), r::toString);
            TreeSet<String> expected = new TreeSet<>();
            for (Name name : NAMES) expected.add(name.escapedBytes + ".json");
            assertEquals(expected, rawNames(out), r::toString);
        }
    }

    /**
     * GLPK's readers under LANG=C with a name beyond ASCII (GLPK opens files by a name in the JVM's
     * encoding): the model is read all the same, and GLPK's message names the file as given.
     */
    @Test
    void glpkReadsNamesTheLocaleCannotHold() throws Exception {
        Files.copy(EXAMPLES.resolve("plan.lp"), named(dir, "%C3%A9t%C3%A9.lp"));
        Files.writeString(named(dir, "br%FFken.lp"), "garbage\n");
        ChildJvm.Result read = kestrovanIn("C", printfEscapes(dir + "/%C3%A9t%C3%A9.lp"), "solve", "--output", "-");
        assertEquals(0, read.exitCode, read::toString);
        assertTrue(read.stdout.contains("\"objective\": 296.21660649"), read::toString);
        ChildJvm.Result refused = kestrovanIn("C", printfEscapes(dir + "/br%FFken.lp"), "solve");
        assertEquals(2, refused.exitCode, refused::toString);
        assertEquals("kestrovan: br\\xffken.lp:1: 'minimize' or 'maximize' keyword missing\n", refused.stderr);
    }

    /** convert under LANG=C from and to names beyond ASCII. */
    @Test
    void convertTakesNamesTheLocaleCannotRead() throws Exception {
        Path model = Files.copy(ChildJvm.sourceDir().resolve("examples/feed-mix.mps"), named(dir, "%C3%A9t%C3%A9.mps"));
        Path folder = Files.createDirectories(dir.resolve("converted"));
        for (String locale : List.of("C", "C.UTF-8")) {
            ChildJvm.Result r = kestrovanIn(locale, printfEscapes(folder + "/x%FF-" + locale + ".lp"), "convert",
                    model.toString());
            assertEquals(0, r.exitCode, r::toString);
        }
        assertEquals(new TreeSet<>(List.of("x%FF-C.lp", "x%FF-C.UTF-8.lp")), rawNames(folder));
    }

    /**
     * A plain LP file named .lp.gz: GLPK reads it as it is (as glpsol does), and so does the rest
     * of the reading; the objective constant GLPK's writer notes in a comment is found in both.
     */
    @Test
    void aPlainTextFileNamedLpGzIsReadAsPlainText() throws Exception {
        Path plain = Files.copy(EXAMPLES.resolve("plan.lp"), dir.resolve("plan.lp.gz"));
        ChildJvm.Result r = ModelFormatCommandTest.kestrovan("solve", plain.toString());
        assertEquals(0, r.exitCode, r::toString);
        assertTrue(r.stdout.contains("Objective  296.2166065"), r::toString);

        Model model = new Model();
        model.addColumn(0, 1, 1);
        model.set(model.addRow(0, 10), 0, 1);
        model.setObjectiveConstant(12.5);
        Path written = dir.resolve("constant.lp");
        model.writeLp(written);
        Path plainWithConstant = Files.copy(written, dir.resolve("constant.lp.gz"));
        assertEquals(12.5, Model.readLp(plainWithConstant).objectiveConstant());
    }
}
