// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystems;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * A path as the bytes native code opens it by. JNI hands strings over in modified UTF-8, which
 * is neither the system's file-name encoding nor able to carry a name that is not valid text
 * there (a Linux name is any bytes but '/' and 0): a file would be looked for under another name.
 * On a system whose paths are bytes (a '/' separator), a path's URI escapes its own bytes, the
 * ones the JVM opens it by, so they are read back from there; elsewhere the name is encoded in
 * the charset the JVM uses for file names (sun.jnu.encoding), and a name that charset cannot hold
 * is refused rather than changed.
 */
public final class PathBytes {
    private PathBytes() {
    }

    /**
     * {@return the bytes of the path as the file system has them; a relative path stays relative,
     * to be found from the working folder as the JVM finds it}
     *
     * @param path a path of the default file system
     * @throws IOException where the name cannot be given to native code as it is
     */
    public static byte[] of(Path path) throws IOException {
        if (path.getFileSystem() != FileSystems.getDefault())
            throw new IOException(path + ": not a path of the default file system");
        if (FileSystems.getDefault().getSeparator().equals("/")) {
            // A URI is of an absolute path: the working folder's bytes are taken off again.
            byte[] absolute = unescape(path.toAbsolutePath().toUri().getRawPath());
            if (path.isAbsolute()) return absolute;
            byte[] folder = unescape(Path.of("").toAbsolutePath().toUri().getRawPath());
            int start = folder.length == 1 ? 1 : folder.length + 1;
            if (absolute.length > start && Arrays.equals(absolute, 0, folder.length, folder, 0, folder.length)
                    && absolute[start - 1] == '/')
                return Arrays.copyOfRange(absolute, start, absolute.length);
            return absolute;
        }
        try {
            ByteBuffer encoded = fileNameCharset().newEncoder().onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT).encode(CharBuffer.wrap(path.toString()));
            byte[] bytes = new byte[encoded.remaining()];
            encoded.get(bytes);
            return bytes;
        } catch (CharacterCodingException e) {
            throw new IOException(path + ": the name cannot be written in the system's file-name encoding ("
                    + fileNameCharset() + ")");
        }
    }

    /** {@return the bytes as text for messages: UTF-8, a byte that is not as U+FFFD} */
    public static String text(byte[] bytes) {
        return new String(bytes, StandardCharsets.UTF_8);
    }

    // A URI's raw path back to bytes: %XX is the byte XX, any other character (ASCII) itself. The
    // URI of a folder ends in '/', which is not part of the name.
    private static byte[] unescape(String raw) {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(raw.length());
        for (int k = 0; k < raw.length(); k++) {
            char c = raw.charAt(k);
            if (c == '%' && k + 2 < raw.length()) {
                bytes.write(Integer.parseInt(raw.substring(k + 1, k + 3), 16));
                k += 2;
            } else {
                bytes.write(c);
            }
        }
        byte[] result = bytes.toByteArray();
        int length = result.length;
        if (length > 1 && result[length - 1] == '/') length--;
        return length == result.length ? result : Arrays.copyOf(result, length);
    }

    private static Charset fileNameCharset() {
        try {
            return Charset.forName(System.getProperty("sun.jnu.encoding", "UTF-8"));
        } catch (RuntimeException e) {
            return StandardCharsets.UTF_8;
        }
    }
}
