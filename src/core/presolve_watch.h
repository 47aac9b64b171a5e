// SPDX-License-Identifier: GPL-3.0-or-later
// A log sink that adds a line when GLPK's LP presolver took long.
#pragma once

#include <chrono>
#include <mutex>
#include <string_view>

#include "text_output.h"

namespace kestrovan {

// Watches GLPK's log for the presolver's start ("Preprocessing...") and its
// end (the size of the presolved problem, or a verdict) and adds a line when
// presolving took long: it can take minutes on a row with very many entries,
// and the line names the way round it. Passes every line on unchanged.
class PresolveWatch final : public TextSink {
public:
    explicit PresolveWatch(TextSink& out) : out_(out) {}
    void write(std::string_view text) override;
    std::unique_lock<std::recursive_mutex> hold() override { return out_.hold(); }
    void flush() override { out_.flush(); }

private:
    void line(std::string_view text);

    TextSink& out_;
    bool presolving_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace kestrovan
