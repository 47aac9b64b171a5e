// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_echo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrovan {

namespace {
// Longest line: "Ai: " + 11 + "   Aj: " + 11 + "   Amatrix" + 20 + ": " + 13 for a
// double + "\n" is 80 characters; writing it may store up to 16 bytes further.
constexpr std::size_t kLongestLine = EchoWriter::kLongestLine;
constexpr std::size_t kFullBuffer = EchoWriter::kChunk + kLongestLine;

std::size_t echoLines(const ProblemData& d) { return 3 * d.ncols + d.nnz + 2 * d.nrows; }

// Room for `used` bytes already waiting plus the echo of `d`, at most a whole
// chunk and the line that crosses its end.
std::size_t roomFor(std::size_t used, const ProblemData& d) {
    const std::size_t lines = echoLines(d);
    if (lines >= kFullBuffer / kLongestLine) return kFullBuffer;
    return std::min(kFullBuffer, used + (lines + 1) * kLongestLine);
}

// Room the hand-made notation needs at most: "-0.000123457" and "-1.23457e+27"
// are twelve characters; the digits are copied eight bytes at a time.
constexpr std::ptrdiff_t kCommonRoom = 24;

// Every power of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = 22;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::uint64_t digitPair(std::uint32_t value) {
    std::uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * value, 2);
    return pair;
}

// The characters of three digit pairs and "00", in memory order.
std::uint64_t digitWord(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    if constexpr (kLittleEndian)
        return digitPair(first) | digitPair(second) << 16 | digitPair(third) << 32 | 0x3030ull << 48;
    else
        return digitPair(first) << 48 | digitPair(second) << 32 | digitPair(third) << 16 | 0x3030ull;
}

// The word without its first `n` characters (n < 8).
std::uint64_t dropDigits(std::uint64_t word, int n) {
    return kLittleEndian ? word >> (8 * n) : word << (8 * n);
}

void store(char* out, std::uint64_t word) { std::memcpy(out, &word, 8); }

// The six significant digits of a finite, normal, non-zero value and the
// decimal exponent of the first one, as %g rounds them (to nearest, ties to
// even, from the exact binary value). The value is scaled into [1e5, 1e6) by
// one multiplication or division by an exact power of ten, which IEEE
// arithmetic rounds correctly: the scaled value is then within half a unit in
// the last place (below 6e-11) of the exact one. Rounding it to an integer
// gives the exact result unless its fraction lies that close to one half;
// such values, and values too large or too small for an exact power, are
// declined (false) and left to the general conversion.
bool sixDigits(double magnitude, int binaryExponent, std::uint32_t& digits, int& decimalExponent) {
    // floor(binaryExponent * log10(2)): the leading digit's exponent or one less.
    int exponent = (binaryExponent * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int scale = 5 - exponent;
        if (scale > kExactPowers || scale < -kExactPowers) return false;
        const double scaled = scale >= 0 ? magnitude * kPowersOfTen[scale] : magnitude / kPowersOfTen[-scale];
        if (scaled >= 1e6) {
            ++exponent;
            continue;
        }
        const auto whole = static_cast<std::uint32_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (fraction > 0.5 - 1e-9 && fraction < 0.5 + 1e-9) return false;
        digits = whole + (fraction > 0.5 ? 1u : 0u);
        if (digits == 1000000u) {  // rounded up into the next decade
            digits = 100000u;
            ++exponent;
        }
        if (digits < 100000u) return false;
        decimalExponent = exponent;
        return true;
    }
    return false;
}

// %g with six significant digits for the values most echoes consist of:
// zeros and normal values between about 1e-17 and 1e27. Returns the end, or
// nullptr when it declines and the general conversion must write the value.
char* formatCommon(char* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    // The sign without a branch: the matrix's signs follow no pattern a
    // branch predictor could learn.
    *out = '-';
    out += bits >> 63;
    if (biased == 0) {
        if ((bits << 1) != 0) return nullptr;  // subnormal
        *out = '0';
        return out + 1;
    }
    if (biased == 0x7ff) return nullptr;  // infinity or NaN

    std::uint32_t digits = 0;
    int exponent = 0;
    if (!sixDigits(std::fabs(value), biased - 1023, digits, exponent)) return nullptr;

    // The six digits and two '0's as the eight bytes of one word, kept in a
    // register: the trailing zeros are counted and the digits shifted into
    // place without a loop and without reading back what was just stored.
    const std::uint32_t high = digits / 10000u, rest = digits % 10000u;
    const std::uint64_t word = digitWord(high, rest / 100u, rest % 100u);
    const std::uint64_t zeros = word ^ 0x3030303030303030ull;  // a byte is 0 where a digit is '0'
    const int count = kLittleEndian ? 8 - std::countl_zero(zeros) / 8 : 8 - std::countr_zero(zeros) / 8;

    if (exponent >= 0 && exponent < 6) {
        // The integer part (its zeros are in the word), then the decimals if any.
        const int integerDigits = exponent + 1;
        store(out, word);
        store(out + integerDigits + 1, dropDigits(word, integerDigits));
        out[integerDigits] = '.';
        return out + (count > integerDigits ? count + 1 : integerDigits);
    }
    if (exponent < 0 && exponent >= -4) {
        std::memcpy(out, "0.000000", 8);
        out += 1 - exponent;
        store(out, word);
        return out + count;
    }
    store(out, word);  // the first digit
    if (count > 1) {
        out[1] = '.';
        store(out + 2, dropDigits(word, 1));
        out += count + 1;
    } else {
        out += 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    std::memcpy(out, kDigitPairs + 2 * (exponent < 0 ? -exponent : exponent), 2);
    return out + 2;
}

// Copies a literal whose length the compiler knows.
template <std::size_t N>
char* put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

template <typename Integer>
char* putInteger(char* out, Integer value) {
    return std::to_chars(out, out + 24, value).ptr;
}

// A matrix position: 1 to 99,999,999 written from digit pairs, the rest (the
// wrapped values of out-of-range input, which the echo shows as they are) by
// to_chars.
char* putPosition(char* out, int value) {
    if (value <= 0 || value >= 100'000'000) return putInteger(out, value);
    const auto v = static_cast<std::uint32_t>(value);
    const int length = v < 10'000 ? (v < 100 ? (v < 10 ? 1 : 2) : (v < 1000 ? 3 : 4))
                                  : (v < 1'000'000 ? (v < 100'000 ? 5 : 6) : (v < 10'000'000 ? 7 : 8));
    // Eight digits with leading zeros in one word; the leading ones are dropped.
    const std::uint32_t high = v / 10'000u, low = v % 10'000u;
    const std::uint64_t word = kLittleEndian ? digitPair(high / 100u) | digitPair(high % 100u) << 16 |
                                                   digitPair(low / 100u) << 32 | digitPair(low % 100u) << 48
                                             : digitPair(high / 100u) << 48 | digitPair(high % 100u) << 32 |
                                                   digitPair(low / 100u) << 16 | digitPair(low % 100u);
    store(out, dropDigits(word, 8 - length));
    return out + length;
}

// The line numbers of a block (0, 1, 2, ...) kept as decimal text, so each
// line costs an increment rather than a conversion.
class LineNumber {
public:
    char* put(char* out) const {
        std::memcpy(out, digits_ + first_, 16);  // the room after the digits is slack
        return out + (kLast + 1 - first_);
    }
    void next() {
        int k = kLast;
        while (digits_[k] == '9') digits_[k--] = '0';
        if (k < first_) {
            digits_[k] = '1';
            first_ = k;
        } else {
            ++digits_[k];
        }
    }

private:
    static constexpr int kLast = 23;  // the last digit; 20 places before it hold any std::size_t
    char digits_[kLast + 17] = "000000000000000000000000";
    int first_ = kLast;
};

}  // namespace

char* formatDouble(char* first, char* last, double value) {
    if (last - first >= kCommonRoom) {
        if (char* end = formatCommon(first, value)) return end;
    }
    if (std::isnan(value)) {
        // to_chars writes a NaN's sign as printf does, but say it here plainly.
        const char* text = std::signbit(value) ? "-nan" : "nan";
        const std::size_t n = std::strlen(text);
        std::memcpy(first, text, n);
        return first + n;
    }
    return std::to_chars(first, last, value, std::chars_format::general, 6).ptr;
}

EchoWriter::EchoWriter(TextSink& sink)
    : sink_(sink), capacity_(kFullBuffer), buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

EchoWriter::EchoWriter(TextSink& sink, const ProblemData& data)
    : sink_(sink), capacity_(roomFor(0, data)), buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

void EchoWriter::flush() {
    if (used_ == 0) return;
    const std::size_t used = used_;
    used_ = 0;  // a sink that throws gets this text once, not again
    sink_.write(std::string_view(buffer_.get(), used));
}

// Ends a line; hands the buffer over once a chunk is full and returns where
// the next line starts. The loops below keep their place in a local pointer,
// which the compiler can hold in a register while characters are stored.
char* EchoWriter::endLine(char* out) {
    *out++ = '\n';
    if (out < buffer_.get() + kChunk) return out;
    used_ = static_cast<std::size_t>(out - buffer_.get());
    flush();
    return buffer_.get();
}

void EchoWriter::write(const ProblemData& d) {
    if (capacity_ < kFullBuffer && roomFor(used_, d) > capacity_) {
        auto wider = std::make_unique_for_overwrite<char[]>(kFullBuffer);
        std::memcpy(wider.get(), buffer_.get(), used_);
        buffer_ = std::move(wider);
        capacity_ = kFullBuffer;
    }
    char* out = buffer_.get() + used_;
    LineNumber k;
    for (std::size_t j = 1; j <= d.ncols; ++j, k.next()) {
        out = k.put(put(out, "OBJ"));
        out = formatDouble(put(out, ": "), out + kLongestLine, d.objCoef[j]);
        out = endLine(out);
    }
    k = {};
    for (std::size_t e = 1; e <= d.nnz; ++e, k.next()) {
        out = putPosition(put(out, "Ai: "), d.rowIdx[e]);
        out = putPosition(put(out, "   Aj: "), d.colIdx[e]);
        out = k.put(put(out, "   Amatrix"));
        out = formatDouble(put(out, ": "), out + kLongestLine, d.entryVal[e]);
        out = endLine(out);
    }
    k = {};
    for (std::size_t i = 1; i <= d.nrows; ++i, k.next()) {
        out = k.put(put(out, "RHS"));
        out = formatDouble(put(out, ": "), out + kLongestLine, d.rowRhs[i]);
        out = endLine(out);
    }
    k = {};
    for (std::size_t j = 1; j <= d.ncols; ++j, k.next()) {
        out = k.put(put(out, "LB"));
        out = formatDouble(put(out, ": "), out + kLongestLine, d.colLower[j]);
        out = endLine(out);
        out = k.put(put(out, "UB"));
        out = formatDouble(put(out, ": "), out + kLongestLine, d.colUpper[j]);
        out = endLine(out);
    }
    k = {};
    for (std::size_t i = 1; i <= d.nrows; ++i, k.next()) {
        out = k.put(put(out, "Type"));
        out = putInteger(put(out, ": "), static_cast<unsigned>(d.rowType[i]));
        out = endLine(out);
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
}

void writeEcho(const ProblemData& data, TextSink& sink) {
    EchoWriter writer(sink, data);
    writer.write(data);
    writer.flush();
}

}  // namespace kestrovan
