// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a filled ProblemData as text, one value or matrix entry per line, in
// five blocks: objective, matrix, right-hand sides, bounds, row types.
#pragma once

#include <charconv>
#include <cstddef>
#include <memory>

#include "problem_data.h"
#include "text_output.h"

namespace kestrovan {

// Formats the echo into a reused buffer and hands it to the sink in large
// chunks, so memory stays bounded however large the model is. Numbers are
// formatted without a locale: a full stop whatever the process's locale.
class EchoWriter {
public:
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::size_t kLongestLine = 128;  // with the room formatting may write past a line's end

    // A writer with the whole chunk ready: write() allocates nothing (a
    // writer made on one thread may write on another that must not fail).
    explicit EchoWriter(TextSink& sink);
    // A writer with no more room than the echo of `data` needs: small echoes
    // do not pay for a whole chunk. write() widens it for a larger model.
    EchoWriter(TextSink& sink, const ProblemData& data);
    EchoWriter(const EchoWriter&) = delete;
    EchoWriter& operator=(const EchoWriter&) = delete;

    // Formats the echo of `data`, handing each filled chunk to the sink.
    void write(const ProblemData& data);
    // Hands over the last, partly filled chunk.
    void flush();

private:
    char* endLine(char* out);

    TextSink& sink_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;  // left uninitialised: every byte handed over is written first
    std::size_t used_ = 0;
};

// The whole echo of `data` to `sink`.
void writeEcho(const ProblemData& data, TextSink& sink);

// A double as the standard stream's default notation writes it: %g with six
// significant digits ("2e+06", "0.25", "inf", "-nan"). Returns the end.
char* formatDouble(char* first, char* last, double value);

}  // namespace kestrovan
