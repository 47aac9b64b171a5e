// SPDX-License-Identifier: GPL-3.0-or-later
// The echo's number formatting against the C library: formatDouble must write
// exactly what printf's "%g" writes in the C locale (the process never changes
// it), which is also what a default-state std::ostream writes. A table of edge
// values checks every rounding decision and special class; a randomized run
// over 10^8 values (KESTROVAN_FORMAT_CHECK_COUNT sets another count) checks
// the rest, part of it aimed at the common values the fast path handles.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input_echo.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string formatted(double v) {
    char buffer[64];
    return std::string(buffer, kestrovan::formatDouble(buffer, buffer + sizeof buffer, v));
}

std::string printfG(double v) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%g", v);
    return std::string(buffer, static_cast<std::size_t>(n));
}

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// 10^e, the double nearest to it for every e a double reaches.
double powerOfTen(int e) { return std::strtod(("1e" + std::to_string(e)).c_str(), nullptr); }

// Values at every rounding decision and special class of six-digit %g.
std::vector<double> edgeValues() {
    std::vector<double> values = {
        0.0, 1e-4, 9.99995e-5, 0.000099999949, 0.00012345, 0.1, 0.125, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 0.3, 2.675,
        9.999995, 9.9999949, 1.0000005, 12345.25, 12345.75, 99999.95, 100000.5, 123456, 123456.5, 1234567,
        999995, 999999.4, 999999.4999, 999999.5, 999999.6, 1e6, 2e6, 9999995, 0.00009999995, 0.0000999995,
        0.000123455, 2.5e-5, 1e-5, 1.0 / 3, 2.0 / 3, 1e15, 1e16, 1e21, 1e22, 1e100,
        DBL_MIN, DBL_MAX, DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0), std::nextafter(DBL_MAX, 0.0), kInf, kNaN};
    // NaNs with payloads, quiet and signalling.
    for (const std::uint64_t bits : {0x7ff0000000000001ull, 0x7ff8000000000001ull, 0x7ff4000000000000ull,
                                     0x7fffffffffffffffull})
        values.push_back(fromBits(bits));
    // Every power of ten a double reaches, its neighbours both ways and the
    // edges of six-digit rounding just below and above it.
    for (int e = -324; e <= 308; ++e) {
        const double p = powerOfTen(e);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf), p * 0.9999995, p * 0.99999949,
                               p * 0.99999951, p * 0.999999, p * 1.0000005, p * 1.234565, p * 9.999995})
            values.push_back(v);
    }
    // Halfway between two six-digit results: exact ties where a double holds
    // them (ties go to even), and the doubles next to them.
    for (int e = -20; e <= 30; ++e) {
        for (const double digits : {100000.5, 123456.5, 123457.5, 500000.5, 999999.5, 100001.5, 314159.5}) {
            const double v = e >= 0 ? digits * powerOfTen(e) : digits / powerOfTen(-e);
            for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kInf)}) values.push_back(w);
        }
    }
    // Subnormals of every size, and the same with all mantissa bits below set.
    for (int shift = 0; shift < 52; ++shift) {
        values.push_back(fromBits(std::uint64_t{1} << shift));
        values.push_back(fromBits((std::uint64_t{1} << (shift + 1)) - 1));
    }
    // Binary exponents across the range, where the decimal exponent estimate
    // changes: each power of two and the double below it.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
    }
    const std::size_t count = values.size();
    for (std::size_t k = 0; k < count; ++k) values.push_back(-values[k]);
    return values;
}

TEST(FormatDouble, EdgeValuesMatchPrintfAndTheStream) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    for (const double v : edgeValues()) {
        const std::string ours = formatted(v);
        stream.str(std::string());
        stream << v;
        EXPECT_EQ(ours, printfG(v)) << std::hexfloat << v;
        EXPECT_EQ(ours, stream.str()) << std::hexfloat << v;
    }
}

// The text of the classes a reader checks by eye, including both NaN signs.
TEST(FormatDouble, WritesTheKnownTexts) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},          {-0.0, "-0"},           {2.0, "2"},          {0.25, "0.25"},      {1e-5, "1e-05"},
        {0.0001, "0.0001"},  {123456, "123456"},     {1234567, "1.23457e+06"}, {999999.5, "1e+06"},
        {100000.5, "100000"}, {100001.5, "100002"},  {1.0 / 3, "0.333333"}, {DBL_MAX, "1.79769e+308"},
        {DBL_TRUE_MIN, "4.94066e-324"}, {1e100, "1e+100"}, {kInf, "inf"}, {-kInf, "-inf"}, {kNaN, "nan"},
        {-kNaN, "-nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.value), c.text);
}

// Random values drawn by class: uniform bit patterns cover the whole range but
// rarely land where most echo values lie, so the other classes aim there.
class RandomValues {
public:
    explicit RandomValues(std::uint64_t seed) : random_(seed) {}

    double next(std::uint64_t n) {
        double v = 0;
        switch (n % 8) {
            case 4:  // a decimal of one to eight significant digits, as typed, 1e-30 to 1e38
                v = shortDecimal();
                break;
            case 5:  // an integer of one to sixteen digits
                v = static_cast<double>(random_() % static_cast<std::uint64_t>(kPowers[1 + random_() % 16]));
                break;
            case 6:  // full precision across the range the fast path takes
                v = std::ldexp(static_cast<double>(random_() >> 11), static_cast<int>(random_() % 160) - 120);
                break;
            case 7:  // at or next to a tie of the sixth digit
                v = nearTie();
                break;
            default:  // any bit pattern: every class, NaNs and subnormals included
                return fromBits(random_());
        }
        return (random_() & 1) ? -v : v;
    }

private:
    // m * 10^e: rounded once, as a correct decimal reader rounds it, while
    // 10^e is exact; beyond that as near as two roundings come.
    static double scaled(double m, int e) {
        if (e > 22) return m * kPowers[22] * std::pow(10.0, e - 22);
        if (e < -22) return m / kPowers[22] / std::pow(10.0, -e - 22);
        return e >= 0 ? m * kPowers[e] : m / kPowers[-e];
    }

    double shortDecimal() {
        const auto m = static_cast<double>(random_() % static_cast<std::uint64_t>(kPowers[1 + random_() % 8]));
        return scaled(m, static_cast<int>(random_() % 61) - 30);
    }

    double nearTie() {
        const double digits = static_cast<double>(100000 + random_() % 900000) + 0.5;
        const double v = scaled(digits, static_cast<int>(random_() % 45) - 22);
        switch (random_() % 3) {
            case 0:
                return v;
            case 1:
                return std::nextafter(v, 0.0);
            default:
                return std::nextafter(v, kInf);
        }
    }

    // Every power of ten a double holds exactly.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::mt19937_64 random_;
};

// A number from the environment, or `otherwise` when the variable is unset.
std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : otherwise;
}

TEST(FormatDouble, RandomValuesMatchPrintf) {
    // A new seed each run widens what the runs cover together; a failure
    // names its seed, and KESTROVAN_FORMAT_CHECK_SEED repeats it.
    const std::uint64_t count = fromEnvironment("KESTROVAN_FORMAT_CHECK_COUNT", 100'000'000);
    const std::uint64_t seed = fromEnvironment("KESTROVAN_FORMAT_CHECK_SEED", std::random_device{}());
    RandomValues values(seed);
    std::uint64_t mismatches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t n = 0; n < count; ++n) {
        const double v = values.next(n);
        char ours[64], theirs[64];
        const char* end = kestrovan::formatDouble(ours, ours + sizeof ours, v);
        const int length = std::snprintf(theirs, sizeof theirs, "%g", v);
        if (end - ours == length && std::memcmp(ours, theirs, static_cast<std::size_t>(length)) == 0) continue;
        if (++mismatches <= 10)
            ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint64_t>(v) << std::dec << ": formatDouble \""
                          << std::string(ours, static_cast<std::size_t>(end - ours))
                          << "\", printf \"" << std::string(theirs, static_cast<std::size_t>(length)) << "\"";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(mismatches, 0u) << "seed " << seed;
    std::printf("compared %llu values with printf's %%g in %.1f s (seed %llu)\n",
                static_cast<unsigned long long>(count), seconds, static_cast<unsigned long long>(seed));
}

}  // namespace
