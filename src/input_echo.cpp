#include "input_echo.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrovan {

namespace {
// Longest line: "Ai: " + 11 + "   Aj: " + 11 + "   Amatrix" + 20 + ": " + a double.
constexpr std::size_t kLongestLine = 128;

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
    if (bits >> 63) *out++ = '-';
    if (biased == 0) {
        if ((bits << 1) != 0) return nullptr;  // subnormal
        *out = '0';
        return out + 1;
    }
    if (biased == 0x7ff) return nullptr;  // infinity or NaN

    std::uint32_t digits = 0;
    int exponent = 0;
    if (!sixDigits(std::fabs(value), biased - 1023, digits, exponent)) return nullptr;

    char text[16];
    const std::uint32_t high = digits / 10000u, rest = digits % 10000u;
    std::memcpy(text, kDigitPairs + 2 * high, 2);
    std::memcpy(text + 2, kDigitPairs + 2 * (rest / 100u), 2);
    std::memcpy(text + 4, kDigitPairs + 2 * (rest % 100u), 2);
    int count = 6;  // significant digits left once trailing zeros go
    while (text[count - 1] == '0') --count;

    if (exponent >= 0 && exponent < 6) {
        const int integerDigits = exponent + 1;
        std::memcpy(out, text, 8);  // the zeros an integer part needs are in text
        out += integerDigits;
        if (count > integerDigits) {
            *out++ = '.';
            std::memcpy(out, text + integerDigits, 8);
            out += count - integerDigits;
        }
        return out;
    }
    if (exponent < 0 && exponent >= -4) {
        std::memcpy(out, "0.000000", 8);
        out += 1 - exponent;
        std::memcpy(out, text, 8);
        return out + count;
    }
    *out++ = text[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, text + 1, 8);
        out += count - 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    std::memcpy(out, kDigitPairs + 2 * (exponent < 0 ? -exponent : exponent), 2);
    return out + 2;
}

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

EchoWriter::EchoWriter(TextSink& sink) : sink_(sink), buffer_(kChunk + kLongestLine, '\0') {}

EchoWriter::~EchoWriter() { flush(); }

void EchoWriter::flush() {
    if (used_ == 0) return;
    sink_.write(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

void EchoWriter::literal(std::string_view text) {
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

void EchoWriter::number(std::size_t value) {
    used_ = static_cast<std::size_t>(
        std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value).ptr - buffer_.data());
}

void EchoWriter::number(long long value) {
    used_ = static_cast<std::size_t>(
        std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value).ptr - buffer_.data());
}

void EchoWriter::number(double value) {
    used_ = static_cast<std::size_t>(
        formatDouble(buffer_.data() + used_, buffer_.data() + buffer_.size(), value) - buffer_.data());
}

void EchoWriter::endLine() {
    buffer_[used_++] = '\n';
    if (used_ >= kChunk) flush();
}

void EchoWriter::write(const ProblemData& d) {
    for (std::size_t k = 0; k < d.ncols; ++k) {
        literal("OBJ");
        number(k);
        literal(": ");
        number(d.objCoef[k + 1]);
        endLine();
    }
    for (std::size_t k = 0; k < d.nnz; ++k) {
        literal("Ai: ");
        number(static_cast<long long>(d.rowIdx[k + 1]));
        literal("   Aj: ");
        number(static_cast<long long>(d.colIdx[k + 1]));
        literal("   Amatrix");
        number(k);
        literal(": ");
        number(d.entryVal[k + 1]);
        endLine();
    }
    for (std::size_t k = 0; k < d.nrows; ++k) {
        literal("RHS");
        number(k);
        literal(": ");
        number(d.rowRhs[k + 1]);
        endLine();
    }
    for (std::size_t k = 0; k < d.ncols; ++k) {
        literal("LB");
        number(k);
        literal(": ");
        number(d.colLower[k + 1]);
        endLine();
        literal("UB");
        number(k);
        literal(": ");
        number(d.colUpper[k + 1]);
        endLine();
    }
    for (std::size_t k = 0; k < d.nrows; ++k) {
        literal("Type");
        number(k);
        literal(": ");
        number(static_cast<std::size_t>(d.rowType[k + 1]));
        endLine();
    }
}

void writeEcho(const ProblemData& data, TextSink& sink) {
    EchoWriter writer(sink);
    writer.write(data);
}

}  // namespace kestrovan
