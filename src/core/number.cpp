#include "core/number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace panel {

namespace {

// The ASCII character a full-width form stands for, or the character itself.
char16_t normalised(char16_t c)
{
    if (c == u'\u3000')
        return u' ';
    if ((c >= u'\uFF10' && c <= u'\uFF19') || c == u'\uFF0B' || c == u'\uFF0D' || c == u'\uFF0E' ||
        c == u'\uFF45' || c == u'\uFF25' || c == u'\uFF44' || c == u'\uFF24')
        return char16_t(c - 0xFEE0);
    return c;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

double ToNumber(const QString &text)
{
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? normalised(text.at(i).unicode()) : 0; };

    qsizetype i = 0;
    while (i < n && isBlank(at(i)))
        ++i;

    // The longest prefix of the number's shape, gathered as plain ASCII for
    // the standard conversion ("d" exponents become "e").
    std::string number;
    bool negative = false;
    if (at(i) == u'+' || at(i) == u'-') {
        negative = at(i) == u'-';
        ++i;
    }
    qsizetype digits = 0;
    qsizetype leadingZeros = 0; // zeros before the first non-zero digit
    qsizetype intDigits = 0;    // digits before the point
    bool seenNonZero = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = at(i);
        if (isDigit(c)) {
            number.push_back(char(c));
            ++digits;
            if (!point)
                ++intDigits;
            if (c != u'0')
                seenNonZero = true;
            else if (!seenNonZero)
                ++leadingZeros;
        } else if (c == u'.' && !point) {
            number.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0; // a lone sign or point is no number

    long long exponent = 0;
    const char16_t e = at(i);
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (at(j) == u'+' || at(j) == u'-') {
            expNegative = at(j) == u'-';
            ++j;
        }
        if (isDigit(at(j))) {
            std::string exp;
            // Saturate: an exponent with more digits than any double needs
            // decides only between infinity and zero.
            for (; j < n && isDigit(at(j)); ++j) {
                if (exponent < 100000000)
                    exponent = exponent * 10 + (at(j) - u'0');
            }
            if (expNegative)
                exponent = -exponent;
            number += 'e' + std::to_string(exponent);
        }
        // An exponent letter without a digit ends the number before it.
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when out of range: decide between
        // overflow and underflow from the decimal magnitude.
        if (!seenNonZero)
            value = 0.0;
        else {
            const long long magnitude =
                (intDigits > leadingZeros ? intDigits - leadingZeros : -(leadingZeros - intDigits)) +
                exponent;
            value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::int32_t ToWhole(double number)
{
    if (!std::isfinite(number))
        return 0;
    const double t = std::trunc(number);
    // 2^63 is exact in a double; the range of int64 is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (t >= limit || t < -limit)
        return 0;
    const auto wide = static_cast<std::int64_t>(t);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

} // namespace panel
