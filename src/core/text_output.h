// SPDX-License-Identifier: GPL-3.0-or-later
// Where a call's text goes. Standard output is shared by every call in the
// process: each write to it is whole under one process-wide lock, and a caller
// that needs several writes kept together (a whole echo) holds the lock across
// them, so the text of calls running on several threads never mixes within a
// line.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrovan {

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void write(std::string_view text) = 0;
    // Keeps the writes made while it is held together; a no-op for sinks that
    // belong to one call.
    virtual std::unique_lock<std::recursive_mutex> hold() { return {}; }
    // Passes on what the sink has buffered.
    virtual void flush() {}
};

// C's stdout, shared by every call of the process.
class StdoutSink final : public TextSink {
public:
    void write(std::string_view text) override;
    std::unique_lock<std::recursive_mutex> hold() override;
    void flush() override;
};

// Collects text in memory (tests, fuzzing, benchmarks).
class StringSink final : public TextSink {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Throws text away, counting its bytes.
class NullSink final : public TextSink {
public:
    void write(std::string_view text) override { bytes_ += text.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    std::size_t bytes_ = 0;
};

}  // namespace kestrovan
