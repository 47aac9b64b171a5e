// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * A mode's options as one table: each row gives an option's name, the label of its value, its
 * line of help and what it sets. The same rows read the arguments ({@link #parse}) and write the
 * options part of --help ({@link #help}), so an option is named in one place.
 *
 * <p>A row's setter may refuse a value by throwing {@link IllegalArgumentException}: its message
 * is the rule broken, and the usage error says "Invalid value for option NAME: " before it. The
 * rows that set {@link org.kestrovan.Options} hand the value to its setter as it is, so the
 * command line has the rules and words of the solver API.
 *
 * <p>Hand-written rather than picocli (which Debian ships): picocli builds its model by
 * reflection over annotations, which cost more than the rest of the command's start, and the
 * table is the only part of it the command needs.
 *
 * @param <S> what the options set
 */
final class OptionTable<S> {

    /** A usage error: what is wrong with the arguments, in one line. */
    static final class UsageError extends Exception {
        private static final long serialVersionUID = 1L;

        UsageError(String message) {
            super(message, null, false, false);
        }
    }

    /** Turns an option's text into its value, or refuses it with a usage error. */
    @FunctionalInterface
    interface Parser<T> {
        T parse(String option, String text) throws UsageError;
    }

    /** Sets an option's value; throws IllegalArgumentException with the rule a value breaks. */
    @FunctionalInterface
    interface Setter<S, T> {
        void set(S settings, T value) throws UsageError;
    }

    /** What a row is: an option with a value, a switch, or one that stops the mode to print. */
    enum Kind { VALUE, SWITCH, NEGATABLE_SWITCH, HELP, VERSION }

    /** One row of the table. */
    static final class Option<S> {
        final String name;
        /** A one-letter spelling ("-h"), or null. */
        final String shortName;
        /** The value's label in --help and in messages; null for an option without a value. */
        final String label;
        final String help;
        final Kind kind;
        /** Whether the option may be given more than once (its setter then decides what that means). */
        final boolean repeatable;
        private final Setter<S, String> setter;

        private Option(String name, String shortName, String label, String help, Kind kind, boolean repeatable,
                Setter<S, String> setter) {
            this.name = name;
            this.shortName = shortName;
            this.label = label;
            this.help = help;
            this.kind = kind;
            this.repeatable = repeatable;
            this.setter = setter;
        }

        /** The same option, allowed more than once. */
        Option<S> repeatable() {
            return new Option<>(name, shortName, label, help, kind, true, setter);
        }

        /** How --help shows the option: "-h, --help", "--jobs N", "--[no-]presolve". */
        String shown() {
            String shown = kind == Kind.NEGATABLE_SWITCH ? "--[no-]" + name.substring(2) : name;
            if (label != null) shown += " " + label;
            return shortName != null ? shortName + ", " + shown : shown;
        }

        private void apply(S settings, String value) throws UsageError {
            try {
                setter.set(settings, value);
            } catch (IllegalArgumentException e) {
                throw new UsageError("Invalid value for option " + name + ": " + e.getMessage());
            }
        }
    }

    /** An option with a value: the text parsed, then set. */
    static <S, T> Option<S> value(String name, String label, String help, Parser<T> parser, Setter<S, T> setter) {
        return new Option<>(name, null, label, help, Kind.VALUE, false,
                (settings, text) -> setter.set(settings, parser.parse(name, text)));
    }

    /** An option whose value is one of the choices' names; its label lists them. */
    static <S, T> Option<S> choice(String name, String help, Map<String, T> choices, Setter<S, T> setter) {
        String label = String.join("|", choices.keySet());
        return new Option<>(name, null, label, help, Kind.VALUE, false, (settings, text) -> {
            T chosen = choices.get(text);
            if (chosen == null) throw new UsageError("bad " + name + " value '" + text + "': use " + either(choices.keySet()));
            setter.set(settings, chosen);
        });
    }

    /** A switch without a value: given, it sets true. */
    static <S> Option<S> flag(String name, String help, Setter<S, Boolean> setter) {
        return new Option<>(name, null, null, help, Kind.SWITCH, false, (settings, text) -> setter.set(settings, true));
    }

    /** A switch with its negation: --NAME sets true, --no-NAME false. */
    static <S> Option<S> negatable(String name, String help, Setter<S, Boolean> setter) {
        return new Option<>(name, null, null, help, Kind.NEGATABLE_SWITCH, false,
                (settings, text) -> setter.set(settings, text == null));
    }

    /** The option that asks for the mode's help. */
    static <S> Option<S> help(String shortName, String name, String help) {
        return new Option<>(name, shortName, null, help, Kind.HELP, false, null);
    }

    /** The option that asks for the version. */
    static <S> Option<S> version(String name, String help) {
        return new Option<>(name, null, null, help, Kind.VERSION, false, null);
    }

    /** Choices in the order given: name, value, name, value... */
    @SuppressWarnings("unchecked")
    static <T> Map<String, T> choices(Object... nameAndValue) {
        Map<String, T> choices = new LinkedHashMap<>();
        for (int k = 0; k < nameAndValue.length; k += 2) choices.put((String) nameAndValue[k], (T) nameAndValue[k + 1]);
        return choices;
    }

    /** "a", "a or b", "a, b or c". */
    static String either(Iterable<String> names) {
        List<String> list = new ArrayList<>();
        names.forEach(list::add);
        if (list.size() == 1) return list.get(0);
        return String.join(", ", list.subList(0, list.size() - 1)) + " or " + list.get(list.size() - 1);
    }

    // ---- parsers of option values ----

    /** A whole number that fits an int. */
    static Integer whole(String option, String text) throws UsageError {
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            if (text.matches("[+-]?[0-9]+"))
                throw new UsageError("Invalid value for option " + option + ": " + text + " is out of range ("
                        + (text.startsWith("-") ? "at least " + Integer.MIN_VALUE : "at most " + Integer.MAX_VALUE) + ")");
            throw new UsageError("Invalid value for option " + option + ": " + text + " is not a whole number");
        }
    }

    /** A number as Java reads a double ("Infinity" too). */
    static Double number(String option, String text) throws UsageError {
        try {
            return Double.parseDouble(text);
        } catch (NumberFormatException e) {
            throw new UsageError("Invalid value for option " + option + ": " + text + " is not a number");
        }
    }

    /** The text as it is. */
    static String text(String option, String text) {
        return text;
    }

    // ---- the table ----

    /** The operands as --help lists them before the options: label and help, label and help... */
    private final String[] operands;
    private final List<Option<S>> options;

    OptionTable(String[] operands, List<Option<S>> options) {
        this.operands = operands.clone();
        this.options = List.copyOf(options);
    }

    List<Option<S>> options() {
        return options;
    }

    /** What the arguments asked for: the operands in order, or to print the help or the version. */
    record Parsed(Kind stop, List<String> operands) {
        boolean help() {
            return stop == Kind.HELP;
        }

        boolean version() {
            return stop == Kind.VERSION;
        }
    }

    /**
     * Reads the arguments as {@link Arguments} walks them, setting each option as it comes; stops
     * at --help or --version. An option other than a repeatable one may be given once (--NAME
     * and --no-NAME count as one).
     */
    Parsed parse(String[] args, S settings) throws UsageError {
        List<String> operandsGiven = new ArrayList<>();
        Set<String> seen = new HashSet<>();
        Arguments arguments = new Arguments(args);
        while (arguments.next()) {
            String name = arguments.name;
            if (name == null) {
                operandsGiven.add(arguments.current);
                continue;
            }
            Option<S> option = find(name);
            if (option == null) throw new UsageError("Unknown option: " + arguments.current);
            if (option.label == null && arguments.inline != null)
                throw new UsageError("option " + name + " takes no value");
            if (option.kind == Kind.HELP || option.kind == Kind.VERSION) return new Parsed(option.kind, List.of());
            if (!option.repeatable && !seen.add(option.name))
                throw new UsageError("option " + option.name + " should be given only once");
            if (option.label == null) {
                // A negatable switch gets null for --NAME, its negation's name for --no-NAME.
                option.apply(settings, name.equals(option.name) ? null : name);
                continue;
            }
            String value = arguments.value();
            if (value == null)
                throw new UsageError("Missing required parameter for option " + option.name + " (" + option.label + ")");
            option.apply(settings, value);
        }
        return new Parsed(null, operandsGiven);
    }

    private Option<S> find(String name) {
        for (Option<S> option : options) {
            if (name.equals(option.name) || name.equals(option.shortName)) return option;
            if (option.kind == Kind.NEGATABLE_SWITCH && name.equals("--no-" + option.name.substring(2))) return option;
        }
        return null;
    }

    // ---- --help ----

    /** The column where an entry's help starts, and the width help lines are wrapped to. */
    static final int HELP_COLUMN = 29;
    static final int WIDTH = 100;

    /**
     * The operands and options, one entry each: the spelling at column 6 (a one-letter spelling
     * at column 2), the help from column 29 (on the next line where the spelling reaches it),
     * wrapped at 100 columns with its further lines indented two more.
     */
    String help() {
        StringBuilder text = new StringBuilder();
        for (int k = 0; k < operands.length; k += 2) entry(text, "      " + operands[k], operands[k + 1]);
        for (Option<S> option : options)
            entry(text, (option.shortName != null ? "  " : "      ") + option.shown(), option.help);
        text.setLength(text.length() - 1);
        return text.toString();
    }

    private static void entry(StringBuilder text, String shown, String help) {
        StringBuilder line = new StringBuilder(shown);
        if (line.length() > HELP_COLUMN - 2) {
            text.append(line).append('\n');
            line.setLength(0);
        }
        line.append(" ".repeat(HELP_COLUMN - line.length()));
        int start = line.length();
        for (String word : help.split(" ")) {
            if (line.length() > start && line.length() + 1 + word.length() > WIDTH) {
                text.append(line).append('\n');
                line.setLength(0);
                line.append(" ".repeat(HELP_COLUMN + 2));
                start = line.length();
            }
            if (line.length() > start) line.append(' ');
            line.append(word);
        }
        text.append(line).append('\n');
    }
}
