// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

/**
 * Walks a mode's arguments as its options and operands: options and operands may come in any
 * order; "--" ends the options ("-" alone is an operand); an option's value follows it as the
 * next argument or after "=".
 */
final class Arguments {
    private final String[] args;
    private int index = -1;
    private boolean optionsEnded;
    /** The current argument: an operand (name null) or an option, its name and its value after "=" (or null). */
    String current;
    String name;
    String inline;

    Arguments(String[] args) {
        this.args = args;
    }

    /** Moves to the next operand or option; false at the end. */
    boolean next() {
        while (++index < args.length) {
            current = args[index];
            if (optionsEnded || !current.startsWith("-") || current.equals("-")) {
                name = null;
                inline = null;
                return true;
            }
            if (current.equals("--")) {
                optionsEnded = true;
                continue;
            }
            int equals = current.indexOf('=');
            name = equals > 0 ? current.substring(0, equals) : current;
            inline = equals > 0 ? current.substring(equals + 1) : null;
            return true;
        }
        return false;
    }

    /** The current option's value: after "=", else the next argument (taken); null if there is none. */
    String value() {
        if (inline != null) return inline;
        return ++index < args.length ? args[index] : null;
    }
}
