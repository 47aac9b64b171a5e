// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the solver API's core as its JNI entry runs it, without
// the JVM. The input bytes become a model (sizes, bounds, costs, integer
// flags, matrix triplets, sense and constant) and the options; the target
// runs checkModelSizes and checkModel, holds their verdict against an
// independent check written here, solves what they accept, and traps when a
// result contradicts the model, the options or itself.
//
// Input layout (every read past the end yields zeros):
//   byte 0       options: bits 0-1 method (3 is simplex), 2 presolve, 3 relax
//                integers, 4 log on, 5 iteration limit (the next byte), 6 an
//                interrupt after a few checks, 7 maximise
//   3 bytes      columns (& 15), rows (& 15), entries (& 63)
//   the values   the constant; per column lower, upper, cost, integer flag;
//                per row lower, upper; per entry row, column, value. A value
//                is one byte choosing a special value (NaN, +-inf, +-0,
//                1e300, 1e-300, halves) or a small whole number, or a marker
//                byte followed by the double's raw bytes; an index is one
//                byte, offset so that -2..n+1 come up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "solver.h"
#include "text_output.h"

namespace {

using kestrovan::ModelFault;
using kestrovan::SolverModel;
using kestrovan::SolverOptions;
using kestrovan::SolverResult;
using kestrovan::SolveStatus;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    double value() {
        const std::uint8_t b = byte();
        switch (b) {
            case 0xf0: return kNaN;
            case 0xf1: return kInf;
            case 0xf2: return -kInf;
            case 0xf3: return -0.0;
            case 0xf4: return 1e300;
            case 0xf5: return -1e300;
            case 0xf6: return 1e-300;
            case 0xf7: return 0.5;
            case 0xf8: return -2.5;
            case 0xff: {
                unsigned char bytes[sizeof(double)] = {};
                for (auto& c : bytes) c = byte();
                double v;
                std::memcpy(&v, bytes, sizeof v);
                return v;
            }
            default: return static_cast<double>(static_cast<int>(b % 41) - 20);
        }
    }

    // A 1-based GLPK index, mostly in 1..count, now and then just outside.
    int index(std::size_t count) { return static_cast<int>(byte() % (count + 4)) - 1; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Every write of GLPK's log must be one whole line.
class LineSink final : public kestrovan::TextSink {
public:
    void write(std::string_view text) override {
        if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1) std::abort();
        ++lines;
    }
    std::size_t lines = 0;
};

struct Interrupt {
    int checksLeft;
    static bool ask(void* self) noexcept { return --static_cast<Interrupt*>(self)->checksLeft < 0; }
};

bool fractional(double v) { return std::isfinite(v) && v != std::floor(v); }

// What checkModel must refuse, decided here without it: true if the model is
// one GLPK must not see.
bool mustRefuse(const SolverModel& m, bool integersKept) {
    if (!std::isfinite(m.constant)) return true;
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        const double lo = m.colLower[j], up = m.colUpper[j];
        if (!std::isfinite(m.cost[j]) || std::isnan(lo) || std::isnan(up) || lo == kInf || up == -kInf || lo > up)
            return true;
        if (integersKept && m.integer[j] && (fractional(lo) || fractional(up))) return true;
    }
    for (std::size_t i = 1; i <= m.nrows; ++i) {
        const double lo = m.rowLower[i], up = m.rowUpper[i];
        if (std::isnan(lo) || std::isnan(up) || lo == kInf || up == -kInf || lo > up) return true;
    }
    std::set<std::pair<int, int>> seen;
    for (std::size_t k = 1; k <= m.nnz; ++k) {
        const int i = m.rowIdx[k], j = m.colIdx[k];
        if (i < 1 || static_cast<std::size_t>(i) > m.nrows || j < 1 || static_cast<std::size_t>(j) > m.ncols) return true;
        if (!std::isfinite(m.entryVal[k])) return true;
        if (!seen.insert({i, j}).second) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const std::uint8_t flags = in.byte();
    const std::size_t ncols = in.byte() & 15u, nrows = in.byte() & 15u, nnz = in.byte() & 63u;
    if (kestrovan::checkModelSizes(ncols, nrows, nnz)) std::abort();  // small sizes are always fine

    SolverOptions options;
    const int method = flags & 3;
    options.method = method == 3 ? kestrovan::SolveMethod::Simplex : static_cast<kestrovan::SolveMethod>(method);
    options.presolve = (flags & 4) != 0;
    options.relaxIntegers = (flags & 8) != 0;
    options.logOn = (flags & 16) != 0;
    if (flags & 32) options.iterationLimit = in.byte() % 8;
    // Branch and bound on unbounded integer columns can go on for ever.
    options.timeLimitSeconds = 1;
    Interrupt interrupt{in.byte() % 4};
    if (flags & 64) {
        options.interrupted = &Interrupt::ask;
        options.interruptContext = &interrupt;
    }

    SolverModel model;
    model.allocate(ncols, nrows, nnz);
    model.maximize = (flags & 128) != 0;
    model.constant = in.value();
    bool anyInteger = false;
    for (std::size_t j = 1; j <= ncols; ++j) {
        model.colLower[j] = in.value();
        model.colUpper[j] = in.value();
        model.cost[j] = in.value();
        model.integer[j] = in.byte() & 1;
        anyInteger = anyInteger || model.integer[j];
    }
    for (std::size_t i = 1; i <= nrows; ++i) {
        model.rowLower[i] = in.value();
        model.rowUpper[i] = in.value();
    }
    for (std::size_t k = 1; k <= nnz; ++k) {
        model.rowIdx[k] = in.index(nrows);
        model.colIdx[k] = in.index(ncols);
        model.entryVal[k] = in.value();
    }
    // Branch and bound's and the simplex method's settings from two last
    // bytes (0 for GLPK's defaults, so older inputs keep their meaning): each
    // value valid, as the entry lets only those through.
    if (const std::uint8_t search = in.byte(); search != 0) {
        options.search.gomory = (search & 1) != 0;
        options.search.mir = (search & 2) != 0;
        options.search.cover = (search & 4) != 0;
        options.search.clique = (search & 8) != 0;
        options.search.branching = 1 + (search >> 4) % 5;
        options.search.backtracking = 1 + (search >> 4) % 4;
        options.search.feasibilityPump = (search & 0x40) != 0;
        options.search.rounding = (search & 0x80) == 0;
        options.search.mipPresolve = (search & 0x20) == 0;
    }
    if (const std::uint8_t simplex = in.byte(); simplex != 0) {
        options.simplex.steepestEdge = (simplex & 1) == 0;
        options.simplex.harris = (simplex & 2) == 0;
        options.simplex.primalTolerance = (simplex & 4) != 0 ? 1e-3 : 1e-7;
        options.simplex.pivotTolerance = (simplex & 8) != 0 ? 0.5 : 1e-9;
    }
    if (!kestrovan::validSettings(options.search, options.simplex)) std::abort();

    const bool integersKept = !options.relaxIntegers;
    const ModelFault fault = kestrovan::checkModel(model, integersKept);
    if (static_cast<bool>(fault) != mustRefuse(model, integersKept)) std::abort();
    if (fault) {
        // The fault names something that exists.
        const bool aboutEntry = fault.kind >= ModelFault::EntryRowOutOfRange && fault.kind <= ModelFault::EntryRepeated;
        const bool aboutRow = fault.kind >= ModelFault::RowLowerInvalid && fault.kind <= ModelFault::RowBoundsCross;
        const std::size_t limit = aboutEntry ? nnz : aboutRow ? nrows : fault.kind == ModelFault::ConstantNotFinite ? 1 : ncols;
        if (fault.index >= limit) std::abort();
        if (fault.kind == ModelFault::EntryRepeated && fault.other >= fault.index) std::abort();
        return 0;
    }

    LineSink log;
    const SolverResult r = kestrovan::solveModel(model, options, log);
    if (!options.logOn && log.lines != 0) std::abort();
    if (r.glpkFailed) {
        if (r.glpkError.empty()) std::abort();
        return 0;
    }
    const bool mip = integersKept && anyInteger;
    if (r.mip != mip || r.x.size() != ncols || r.rowActivity.size() != nrows) std::abort();
    if (mip != r.rowDual.empty() && nrows > 0) std::abort();
    if (mip != r.reducedCost.empty() && ncols > 0) std::abort();
    if (mip) {
        const bool hasPoint = r.status == SolveStatus::Optimal || r.status == SolveStatus::Feasible;
        if (!hasPoint && !std::isnan(r.objective)) std::abort();
        if (hasPoint && std::isnan(r.objective)) {
            // Only an objective that overflows at the point (inf - inf) may be NaN.
            double sum = model.constant;
            for (std::size_t j = 1; j <= ncols; ++j) sum += model.cost[j] * r.x[j - 1];
            if (std::isfinite(sum)) std::abort();
        }
        // GLPK rounds the integer columns of the points it records; their
        // bounds are whole numbers, so the rounded values stay within them.
        if (hasPoint)
            for (std::size_t j = 1; j <= ncols; ++j) {
                const double x = r.x[j - 1];
                if (model.integer[j] && (x != std::floor(x) || x < model.colLower[j] || x > model.colUpper[j]))
                    std::abort();
            }
    }
    return 0;
}
