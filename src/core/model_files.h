// SPDX-License-Identifier: GPL-3.0-or-later
// Model files read and written by GLPK's own readers and writers: CPLEX LP and
// GNU MathProg (read only). (The project reads and writes MPS in Java.) The
// model crosses as a SolverModel with its names; no GLPK object outlives a
// call.
#pragma once

#include <string>
#include <vector>

#include "model_guard.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {

// The formats, numbered as class org.kestrovan.formats.GlpkFormats numbers them.
enum class ModelFileFormat { Lp = 0, MathProg = 1 };

// A model with the names GLPK keeps for it. Names are 0-based; an empty name
// means none.
struct NamedModel {
    SolverModel model;
    std::string name;
    std::vector<std::string> columnNames, rowNames;
};

// Why a file could not be read or written. Where GLPK named a place in a
// file ("FILE:LINE: what"), file and line say which and message holds the
// "what"; otherwise line is 0 and message is GLPK's whole text.
struct ModelFileError {
    bool failed = false;
    std::string message;
    std::string file;
    long line = 0;
    // GLPK itself failed (out of memory, say) rather than refusing the file;
    // the message is then GLPK's first line.
    bool glpkFailed = false;
};

// A solution's values for a model's statements after solve;, 1-based as
// GLPK's: rows then columns. Status and dual arrays may be empty (zeros).
struct SolutionValues {
    std::vector<int> rowStatus, columnStatus;
    std::vector<double> rowPrimal, rowDual, columnPrimal, columnDual;
};

// Called by a MathProg read once the model is read, while GLPK's translator
// still holds it: the solution to run the statements after solve; with.
class AfterRead {
public:
    virtual ~AfterRead() = default;
    // Returns false to end without running them (no solution, or the caller
    // gave up).
    virtual bool solutionFor(const NamedModel& model, SolutionValues& values) = 0;
};

// Reads a model in LP or MathProg format (dataPath, when not empty, is a
// MathProg data file; the model file's own data section is then skipped, as
// glpsol does). GLPK reads a file whose name ends in .gz through zlib. GLPK's
// text, MathProg's display and printf output included, goes to `log` one
// whole line at a time, as it is written; only a bounded tail is kept for the
// error message. A MathProg read follows `rules` (files, time, stop; its
// nesting is bounded by the calling thread's stack). With `after`, a MathProg
// read hands the model to it and then runs the statements after solve; with
// the values it gives (out holds the model either way).
ModelFileError readModelFile(ModelFileFormat format, const std::string& path, const std::string& dataPath,
                             const ReadRules& rules, NamedModel& out, TextSink& log, AfterRead* after = nullptr);

// Writes a model in LP format to `path` (not atomically: the caller writes to
// a temporary file and renames it), the matrix checked (findMatrixFault).
// Names must hold no control character and have at most 255 bytes (GLPK's
// limit); a column or row without a name gets GLPK's generated one.
ModelFileError writeLpFile(const NamedModel& model, const std::string& path, TextSink& log);

// GLPK's complaint in its text: the last "FILE:LINE: what" that names one of
// `files` and is no warning (the last warning where there is only those),
// found anywhere in a line (a model's printf may have left text before it);
// failed stays false when there is none.
ModelFileError findPlaceInText(const std::string& text, const std::vector<std::string>& files);

}  // namespace kestrovan
