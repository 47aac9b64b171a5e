// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

/** The --help texts of the solve and convert modes. */
final class SolveHelp {

    /** The solve mode's --help: what it does, its options (from its table), JSON and CSV, exit statuses. */
    static String text() {
        return String.join("\n",
            "Usage: java -jar kestrovan.jar solve [OPTIONS] FILE|DIR...",
            "Solves each model (MPS, fixed or free format; CPLEX LP (.lp); GNU MathProg (.mod, its data",
            "from --data or its own data section); gzip-compressed too; a DIR stands for its .mps, .lp and",
            ".mod files, .gz or not, in name order, and names the other files it skips on standard error)",
            "with GLPK: columns marked integer are integer.",
            "A MathProg model's statements after solve; run with the solution's values, their output",
            "on standard output (on standard error with --output -, in the log with --log).",
            "One model without --output: a report of the status, the objective and every column",
            "(value, reduced cost, bounds) and row (activity, dual, bounds). Otherwise one line per",
            "model on standard output, in the order given: name, status, objective, seconds.",
            "",
            SolveArguments.TABLE.help(),
            "",
            "JSON (one object per model): {\"model\": stem, \"file\": path as given, \"name\": the",
            "NAME of the file or null, \"status\": OPTIMAL|FEASIBLE|INFEASIBLE|UNBOUNDED|NO_SOLUTION|",
            "UNDEFINED|ERROR, \"objective\": number or null, \"time\": seconds to read and solve,",
            "\"columns\": [{\"name\", \"value\", \"reducedCost\", \"lower\", \"upper\"}], \"rows\":",
            "[{\"name\", \"activity\", \"dual\", \"lower\", \"upper\"}]}, and \"error\" when the status is",
            "ERROR. null stands for no bound, and for values GLPK does not give (duals of a model",
            "solved with integers, values where the solve found no point). The stem is the file's",
            "name without .gz and then without .mps, .lp or .mod. CSV: the same, one line per item, with",
            "the header type,name,value,marginal,lower,upper.",
            "",
            "Exit status (with several models: that of the first model, in the order given, that could",
            "not be read, was refused or failed, 2 or 1, whatever the others found; if none, that of the",
            "first model that is not optimal):",
            "  0  every model optimal",
            "  1  failure: GLPK failed, the native library did not load, or output could not be",
            "     written (a full disk, a folder without write permission)",
            "  2  bad usage, or a model that cannot be read or is refused",
            "  3  infeasible",
            "  4  unbounded",
            "  5  stopped by a limit with a feasible point (FEASIBLE)",
            "  6  stopped by a limit without one (NO_SOLUTION)",
            "  7  GLPK could not decide (UNDEFINED)",
            "  141  the reader of standard output closed it early (| head): nothing more is said, as",
            "     for a program stopped by SIGPIPE",
            "  143, 130  stopped by SIGTERM or SIGINT: the results being written are removed, those",
            "     written before are whole");
    }

    /** The convert mode's --help. */
    static String convert() {
        return String.join("\n",
            "Usage: java -jar kestrovan.jar convert [OPTIONS] IN OUT",
            "Reads the model IN (MPS, CPLEX LP or GNU MathProg, by --format or by its extension:",
            ".lp, .mod, anything else MPS; gzip-compressed where the name ends in .gz) and writes it",
            "to OUT in the format of OUT's extension: .lp (GLPK's LP writer) or .mps (fixed MPS where",
            "every name and number fits its field, else free), .gz for gzip. OUT is written under a",
            "temporary name beside it and renamed when complete.",
            "",
            ConvertCommand.TABLE.help(),
            "",
            "Exit status: 0 written; 1 OUT could not be written or the native library did not load;",
            "2 bad usage, or IN cannot be read, is refused, or cannot be written in OUT's format.");
    }

    private SolveHelp() {
    }
}
