// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.net.URI;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;

/**
 * File names as the system has them: bytes. The JVM turns each argument and each name it lists into
 * a string in the encoding the locale names (ASCII under LANG=C), and a byte that encoding cannot
 * read becomes a replacement character, after which the name no longer finds its file. Here the
 * arguments' own bytes are read back (from /proc/self/cmdline, where Linux gives them) and a path
 * is made from bytes through a file URI, whose escapes the JVM turns back into the very bytes. A
 * result file is named from its model's bytes, so that {@code bad<0xff>.mps} gives
 * {@code bad<0xff>.json}. In messages a name shows its control characters, its backslashes, its
 * bytes that are not UTF-8 and the characters the output cannot show as {@code \xNN}, as the MPS
 * reader's messages do.
 */
final class FileNames {

    private FileNames() {
    }

    /**
     * The arguments' bytes, for each argument string the JVM made from them (by identity); empty
     * where the system does not give them or they do not match the arguments.
     */
    static Map<String, byte[]> rawArguments(String[] args) {
        Map<String, byte[]> raw = new IdentityHashMap<>();
        // Read only where an argument lost something: nothing to do on the usual start.
        boolean lost = false;
        for (String arg : args) lost |= arg.indexOf('\ufffd') >= 0 || !encodable(arg);
        if (!lost) return raw;
        byte[] cmdline;
        try {
            cmdline = Files.readAllBytes(Paths.get("/proc/self/cmdline"));
        } catch (IOException | RuntimeException e) {
            return raw;
        }
        List<byte[]> all = new ArrayList<>();
        for (int start = 0, k = 0; k < cmdline.length; k++) {
            if (cmdline[k] != 0) continue;
            byte[] one = new byte[k - start];
            System.arraycopy(cmdline, start, one, 0, one.length);
            all.add(one);
            start = k + 1;
        }
        // The program's own arguments come last, after the JVM's options and the class or jar.
        if (all.size() < args.length) return raw;
        Charset jnu = jnuCharset();
        List<byte[]> mine = all.subList(all.size() - args.length, all.size());
        for (int k = 0; k < args.length; k++)
            if (!sameLetters(args[k], new String(mine.get(k), jnu))) return new IdentityHashMap<>();
        for (int k = 0; k < args.length; k++) raw.put(args[k], mine.get(k));
        return raw;
    }

    // Equal but for the characters either decoding could not read ('?' or U+FFFD).
    private static boolean sameLetters(String a, String b) {
        return a.replace('\ufffd', '?').equals(b.replace('\ufffd', '?'));
    }

    /**
     * The path an argument names: as the JVM gave it where that string finds the file, else from the
     * argument's bytes (raw may be null where they are unknown).
     *
     * @throws InvalidPathException where neither works
     */
    static Path path(String argument, byte[] raw) {
        if (raw != null && (argument.indexOf('\ufffd') >= 0 || !encodable(argument))) return fromBytes(raw, null);
        return Paths.get(argument);
    }

    /** The path of the bytes, relative to folder (null: the working folder) unless they start with '/'. */
    static Path fromBytes(byte[] bytes, Path folder) {
        StringBuilder uri = new StringBuilder();
        if (bytes.length == 0 || bytes[0] != '/') {
            String base = (folder == null ? Paths.get("") : folder).toAbsolutePath().toUri().toString();
            uri.append(base.endsWith("/") ? base : base + "/");
        } else {
            uri.append("file://");
        }
        for (byte b : bytes) {
            int c = b & 0xff;
            if (c < 0x80 && (Character.isLetterOrDigit(c) || "/-._~".indexOf(c) >= 0)) uri.append((char) c);
            else uri.append('%').append(Character.forDigit(c >> 4, 16)).append(Character.forDigit(c & 0xf, 16));
        }
        try {
            return Paths.get(URI.create(uri.toString()));
        } catch (IllegalArgumentException e) {
            throw new InvalidPathException(new String(bytes, StandardCharsets.ISO_8859_1), e.getMessage());
        }
    }

    /** The bytes of the path's last name, as the file system has them. */
    static byte[] fileNameBytes(Path path) {
        String uri = path.toAbsolutePath().toUri().getRawPath();
        if (uri.endsWith("/")) uri = uri.substring(0, uri.length() - 1);
        String name = uri.substring(uri.lastIndexOf('/') + 1);
        byte[] bytes = new byte[name.length()];
        int n = 0;
        for (int k = 0; k < name.length(); k++) {
            char c = name.charAt(k);
            if (c == '%' && k + 2 < name.length()) {
                bytes[n++] = (byte) Integer.parseInt(name.substring(k + 1, k + 3), 16);
                k += 2;
            } else {
                bytes[n++] = (byte) c;
            }
        }
        byte[] result = new byte[n];
        System.arraycopy(bytes, 0, result, 0, n);
        return result;
    }

    /**
     * The result file for a model in folder: the model's file name without a final .gz and then
     * without .mps, .lp or .mod, with the extension, byte for byte.
     */
    static Path resultFile(Path folder, Path model, String extension) {
        byte[] name = fileNameBytes(model);
        int end = name.length;
        if (endsWith(name, end, ".gz")) end -= 3;
        for (String known : new String[] {".mps", ".lp", ".mod"}) {
            if (endsWith(name, end, known)) {
                end -= known.length();
                break;
            }
        }
        byte[] result = new byte[end + 1 + extension.length()];
        System.arraycopy(name, 0, result, 0, end);
        result[end] = '.';
        byte[] tail = extension.getBytes(StandardCharsets.US_ASCII);
        System.arraycopy(tail, 0, result, end + 1, tail.length);
        return fromBytes(result, folder);
    }

    private static boolean endsWith(byte[] name, int end, String suffix) {
        if (end < suffix.length()) return false;
        String tail = new String(name, end - suffix.length(), suffix.length(), StandardCharsets.ISO_8859_1);
        return tail.toLowerCase(Locale.ROOT).equals(suffix);
    }

    /** The name's bytes for messages: UTF-8 where they are, the rest as for {@link #printable(String)}. */
    static String printable(byte[] bytes) {
        StringBuilder out = new StringBuilder();
        for (int at = 0; at < bytes.length; ) {
            // One character at a time: a byte that does not start a whole UTF-8 character is shown
            // as a byte and skipped.
            int length = utf8Length(bytes[at]);
            if (length > 0 && at + length <= bytes.length) {
                try {
                    String one = StandardCharsets.UTF_8.newDecoder().onMalformedInput(CodingErrorAction.REPORT)
                            .decode(ByteBuffer.wrap(bytes, at, length)).toString();
                    out.append(printable(one));
                    at += length;
                    continue;
                } catch (CharacterCodingException e) {
                    // Shown as a byte below.
                }
            }
            appendByte(out, bytes[at] & 0xff);
            at++;
        }
        return out.toString();
    }

    private static int utf8Length(byte first) {
        int b = first & 0xff;
        if (b < 0x80) return 1;
        if (b >= 0xc2 && b < 0xe0) return 2;
        if (b >= 0xe0 && b < 0xf0) return 3;
        if (b >= 0xf0 && b < 0xf5) return 4;
        return 0;
    }

    /**
     * A name for messages and the summary line: control characters, backslashes, replacement
     * characters and what the output's encoding cannot show as {@code \xNN} (each byte of their
     * UTF-8), so that a name can neither break a line nor send the terminal an escape sequence.
     */
    static String printable(String name) {
        return escaped(name, true);
    }

    /**
     * A message (which may hold names already escaped, and other backslashes) made fit for one
     * line: as {@link #printable(String)}, backslashes aside.
     */
    static String oneLine(String message) {
        return message == null ? null : escaped(message, false);
    }

    private static String escaped(String text, boolean backslashes) {
        CharsetEncoder output = Charset.defaultCharset().newEncoder();
        StringBuilder out = null;
        for (int k = 0; k < text.length(); k++) {
            char c = text.charAt(k);
            int end = Character.isHighSurrogate(c) && k + 1 < text.length() ? k + 2 : k + 1;
            boolean plain = c >= 0x20 && c != 0x7f && (c != '\\' || !backslashes) && !(c >= 0x80 && c < 0xa0)
                    && c != '\ufffd' && (c < 0x80 || output.canEncode(text.substring(k, end)));
            if (plain) {
                if (out != null) out.append(text, k, end);
            } else {
                if (out == null) out = new StringBuilder(text.substring(0, k));
                for (byte b : text.substring(k, end).getBytes(StandardCharsets.UTF_8)) appendByte(out, b & 0xff);
            }
            k = end - 1;
        }
        return out == null ? text : out.toString();
    }

    private static void appendByte(StringBuilder out, int b) {
        out.append("\\x").append(Character.forDigit(b >> 4, 16)).append(Character.forDigit(b & 0xf, 16));
    }

    private static boolean encodable(String text) {
        return jnuCharset().newEncoder().canEncode(text);
    }

    private static Charset jnuCharset() {
        try {
            return Charset.forName(System.getProperty("sun.jnu.encoding", "UTF-8"));
        } catch (RuntimeException e) {
            return StandardCharsets.UTF_8;
        }
    }
}
