// Fuzzes the reading of numbers from what the operator types.
//
// Input: the first byte picks how the rest becomes text (even: UTF-8, odd:
// UTF-16 little-endian code units, lone surrogates included). Properties:
// - ToNumber never crashes and never yields NaN;
// - it agrees exactly with an independent reading: the number's shape is
//   found by a scanner of its own and the digits go to strtod (C locale);
// - the whole number follows the truncation rule, checked against a
//   long double / __int128 computation;
// - full-width forms read as their ASCII characters, and text after the
//   number changes nothing.
#include "core/number.h"

#include <QString>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &text, double got, double want)
{
    std::fprintf(stderr, "%s\n  text: %s\n  got:  %.17g\n  want: %.17g\n", what,
                 text.toUtf8().toHex(' ').constData(), got, want);
    std::abort();
}

// The full-width characters that count as ASCII ones, side by side.
const char16_t kWide[] = u"\u3000０１２３４５６７８９＋－．ｅＥｄＤ";
const char kNarrow[] = " 0123456789+-.eEdD";

char16_t narrow(char16_t c)
{
    for (size_t i = 0; kWide[i]; ++i)
        if (kWide[i] == c)
            return char16_t(kNarrow[i]);
    return c;
}

char16_t widen(char16_t c)
{
    for (size_t i = 0; kNarrow[i]; ++i)
        if (char16_t(kNarrow[i]) == c)
            return kWide[i];
    return c;
}

bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The reading, written from the rule rather than from the code under test.
double referenceNumber(const QString &text)
{
    std::u16string s;
    for (QChar q : text)
        s.push_back(narrow(q.unicode()));
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' ||
                            s[i] == u'\v' || s[i] == u'\f'))
        ++i;
    std::string ascii;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ascii.push_back(char(s[i++]));
    size_t mantissaDigits = 0;
    while (i < s.size() && digit(s[i])) {
        ascii.push_back(char(s[i++]));
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < s.size() && digit(s[i])) {
            ascii.push_back(char(s[i++]));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent.push_back(char(s[j++]));
        if (j < s.size() && digit(s[j])) {
            while (j < s.size() && digit(s[j]))
                exponent.push_back(char(s[j++]));
            ascii += exponent;
        }
    }
    return std::strtod(ascii.c_str(), nullptr);
}

std::int32_t referenceWhole(double x)
{
    if (!std::isfinite(x))
        return 0;
    const long double t = truncl(static_cast<long double>(x));
    const long double two127 = ldexpl(1.0L, 127);
    if (fabsl(t) >= two127)
        return 0;
    const __int128 wide = static_cast<__int128>(t);
    const __int128 two63 = static_cast<__int128>(1) << 63;
    if (wide < -two63 || wide >= two63)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xffffffffu));
}

bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

QString decode(const std::uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    const std::uint8_t *rest = data + 1;
    const size_t n = size - 1;
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(reinterpret_cast<const char *>(rest), qsizetype(n));
    QString text;
    for (size_t i = 0; i + 1 < n; i += 2)
        text.append(QChar(char16_t(rest[i] | (rest[i + 1] << 8))));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString text = decode(data, size);
    const double got = panel::ToNumber(text);
    if (std::isnan(got))
        fail("ToNumber gave NaN", text, got, 0.0);
    const double want = referenceNumber(text);
    if (!sameNumber(got, want))
        fail("ToNumber differs from the reference reading", text, got, want);

    const std::int32_t whole = panel::ToWhole(got);
    const std::int32_t wantWhole = referenceWhole(got);
    if (whole != wantWhole)
        fail("ToWhole breaks the truncation rule", text, whole, wantWhole);
    if (panel::WholeNumberOf(text) != whole)
        fail("WholeNumberOf differs from ToWhole(ToNumber)", text, panel::WholeNumberOf(text), whole);

    QString wide = text;
    for (QChar &c : wide)
        c = QChar(widen(c.unicode()));
    const double gotWide = panel::ToNumber(wide);
    if (!sameNumber(gotWide, got))
        fail("full-width forms read differently", wide, gotWide, got);

    const double gotTail = panel::ToNumber(text + QStringLiteral("x,"));
    if (!sameNumber(gotTail, got))
        fail("text after the number changed it", text, gotTail, got);
    return 0;
}
