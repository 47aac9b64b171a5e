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
 * command line has the rules and words of the solver API. The parse itself joins no strings with
 * "+" but for its messages: the first such join links a bootstrap method, a cost the command's
 * start does without.
 *
 * <p>Hand-written rather than picocli (which Debian ships): picocli builds its model by
 * reflection over annotations; a command of twelve picocli options took 0.2 s here to start and
 * read its arguments, against 0.05 s with this table and 0.1 s for a whole solve of a small
 * model. The table is the only part of it the command needs.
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

    /** What a row is: an option with a value, a switch, or one that stops the mode to print. */
    enum Kind { VALUE, SWITCH, NEGATABLE_SWITCH, HELP, VERSION }

    /**
     * One row of the table. Rows are small subclasses ({@link Value}, {@link Choice},
     * {@link Switch}) rather than lambdas: linking a lambda costs the command's start more than
     * loading a class, and every row is made when the table is.
     */
    abstract static class Option<S> {
        final String name;
        /** A one-letter spelling ("-h"), or null. */
        final String shortName;
        /** The value's label in --help and in messages; null for an option without a value. */
        final String label;
        final String help;
        final Kind kind;
        /** --no-NAME for a negatable switch, else null. */
        final String negation;
        /** Whether the option may be given more than once (its setter then decides what that means). */
        boolean repeatable;

        Option(String name, String shortName, String label, String help, Kind kind) {
            this.name = name;
            this.shortName = shortName;
            this.label = label;
            this.help = help;
            this.kind = kind;
            this.negation = kind == Kind.NEGATABLE_SWITCH ? "--no-".concat(name.substring(2)) : null;
        }

        /** How --help shows the option: "-h, --help", "--jobs N", "--[no-]presolve". */
        String shown() {
            StringBuilder shown = new StringBuilder();
            if (shortName != null) shown.append(shortName).append(", ");
            if (kind == Kind.NEGATABLE_SWITCH) shown.append("--[no-]").append(name, 2, name.length());
            else shown.append(name);
            if (label != null) shown.append(' ').append(label);
            return shown.toString();
        }

        /** Sets the option: value is its text, or for a switch null (--NAME) or its negation's name. */
        abstract void apply(S settings, String value) throws UsageError;

        /** A setter's IllegalArgumentException as the usage error of this option. */
        final UsageError refused(IllegalArgumentException e) {
            return new UsageError("Invalid value for option " + name + ": " + e.getMessage());
        }
    }

    /**
     * An option with a value; {@link #set} parses it (with {@link OptionTable#whole},
     * {@link OptionTable#number}...) and sets it, throwing IllegalArgumentException with the rule
     * a value breaks.
     */
    abstract static class Value<S> extends Option<S> {
        Value(String name, String label, String help) {
            super(name, null, label, help, Kind.VALUE);
        }

        abstract void set(S settings, String value) throws UsageError;

        @Override
        final void apply(S settings, String value) throws UsageError {
            try {
                set(settings, value);
            } catch (IllegalArgumentException e) {
                throw refused(e);
            }
        }
    }

    /** An option whose value is one of the choices' names; its label lists them. */
    abstract static class Choice<S, T> extends Option<S> {
        private final Map<String, T> choices;

        Choice(String name, String help, Map<String, T> choices) {
            super(name, null, String.join("|", choices.keySet()), help, Kind.VALUE);
            this.choices = choices;
        }

        abstract void set(S settings, T value);

        @Override
        final void apply(S settings, String value) throws UsageError {
            T chosen = choices.get(value);
            if (chosen == null)
                throw new UsageError("bad " + name + " value '" + value + "': use " + either(choices.keySet()));
            try {
                set(settings, chosen);
            } catch (IllegalArgumentException e) {
                throw refused(e);
            }
        }
    }

    /** A switch without a value: --NAME sets true; a negatable one's --no-NAME sets false. */
    abstract static class Switch<S> extends Option<S> {
        Switch(String name, String help) {
            this(name, help, false);
        }

        Switch(String name, String help, boolean negatable) {
            super(name, null, null, help, negatable ? Kind.NEGATABLE_SWITCH : Kind.SWITCH);
        }

        abstract void set(S settings, boolean on);

        @Override
        final void apply(S settings, String value) throws UsageError {
            try {
                set(settings, value == null);
            } catch (IllegalArgumentException e) {
                throw refused(e);
            }
        }
    }

    /** The option that asks for the mode's help. */
    static <S> Option<S> help(String shortName, String name, String help) {
        return new Stop<>(name, shortName, help, Kind.HELP);
    }

    /** The option that asks for the version. */
    static <S> Option<S> version(String name, String help) {
        return new Stop<>(name, null, help, Kind.VERSION);
    }

    private static final class Stop<S> extends Option<S> {
        Stop(String name, String shortName, String help, Kind kind) {
            super(name, shortName, null, help, kind);
        }

        @Override
        void apply(S settings, String value) {
            throw new IllegalStateException(name + " sets nothing");
        }
    }

    /** The option, allowed more than once. */
    static <O extends Option<?>> O repeatable(O option) {
        option.repeatable = true;
        return option;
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
        for (String name : names) list.add(name);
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
                throw new UsageError("Invalid value for option " + option + ": " + text + " is out of range (" + (
                        text.startsWith("-") ? "at least " + Integer.MIN_VALUE : "at most " + Integer.MAX_VALUE) + ")");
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
                // A switch gets null for --NAME, a negatable one its negation's name for --no-NAME.
                option.apply(settings, name.equals(option.name) ? null : name);
                continue;
            }
            String value = arguments.value();
            if (value == null)
                throw new UsageError("Missing required parameter for option " + option.name + " (" + option.label
                        + ")");
            option.apply(settings, value);
        }
        return new Parsed(null, operandsGiven);
    }

    private Option<S> find(String name) {
        for (Option<S> option : options) {
            if (name.equals(option.name) || name.equals(option.shortName) || name.equals(option.negation))
                return option;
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
     * wrapped at 100 columns with its further lines indented two more. Built without "+", as the
     * parse is (see above).
     */
    String help() {
        StringBuilder text = new StringBuilder();
        for (int k = 0; k < operands.length; k += 2) entry(text, "      ".concat(operands[k]), operands[k + 1]);
        for (Option<S> option : options)
            entry(text, (option.shortName != null ? "  " : "      ").concat(option.shown()), option.help);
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
