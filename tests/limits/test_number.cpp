// Reading a box's text as a number, and the whole number a handler makes of
// it, as one table: each row gives a text, the number read and the whole
// number that a limit, the cycles or the speed would use.
#include "core/number.h"

#include <QtTest>

#include <cmath>
#include <limits>

using panel::ToNumber;
using panel::ToWhole;
using panel::WholeNumberOf;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// Turns printable ASCII into its full-width form by adding 0xFEE0: '9' is 0x39 and becomes U+FF19.
// The blank is the exception, as its full-width form is U+3000 and not 0xFF00. The input must be
// plain ASCII ending in a NUL.
QString fullWidth(const char *ascii)
{
    QString out;
    for (const char *p = ascii; *p; ++p)
        out.append(*p == ' ' ? QChar(0x3000) : QChar(char16_t(*p + 0xFEE0)));
    return out;
}
} // namespace

class NumberTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsNumberAndWholeNumber_data();
    void readsNumberAndWholeNumber();
};

void NumberTest::readsNumberAndWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("whole");

    // The documented examples.
    QTest::newRow("two blanks and 90") << "  90" << 90.0 << 90;
    QTest::newRow("full-width 90") << QStringLiteral("９０") << 90.0 << 90;
    QTest::newRow("90abc") << "90abc" << 90.0 << 90;
    QTest::newRow("abc") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("99.9 truncates") << "99.9" << 99.9 << 99;
    QTest::newRow("-0.5 truncates toward zero") << "-0.5" << -0.5 << 0;
    QTest::newRow("+7") << "+7" << 7.0 << 7;
    QTest::newRow("1e2") << "1e2" << 100.0 << 100;
    QTest::newRow("2d2") << "2d2" << 200.0 << 200;
    QTest::newRow("1e ends before the letter") << "1e" << 1.0 << 1;
    // 4294967336 - 4294967296 = 40.
    QTest::newRow("2^32 + 40 keeps the low 32 bits") << "4294967336" << 4294967336.0 << 40;
    QTest::newRow("1e400 is infinite, whole 0") << "1e400" << kInf << 0;

    // The 32- and 64-bit boundaries of the whole-number rule.
    QTest::newRow("2^31 - 1") << "2147483647" << 2147483647.0 << 2147483647;
    // Bit 31 is the sign bit of a 32-bit int, so 2^31 comes out negative. The expected value is
    // spelled as a subtraction because 2147483648 itself is no int literal.
    QTest::newRow("2^31 wraps to the lowest int") << "2147483648" << 2147483648.0 << int(-2147483647 - 1);
    QTest::newRow("-2^31") << "-2147483648" << -2147483648.0 << int(-2147483647 - 1);
    QTest::newRow("-2^31 - 1 wraps to the highest int") << "-2147483649" << -2147483649.0 << 2147483647;
    // Wrapping works for negative numbers too: -4294967291 + 4294967296 = 5.
    QTest::newRow("-2^32 + 5") << "-4294967291" << -4294967291.0 << 5;
    QTest::newRow("2^63 does not fit: 0") << "9223372036854775808" << 9223372036854775808.0 << 0;
    // A double cannot hold 2^63 - 1 and rounds it up to 2^63, which is just outside the signed
    // 64-bit range.
    QTest::newRow("2^63 - 1 reads as 2^63: 0") << "9223372036854775807" << 9223372036854775808.0 << 0;
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024. It fits in 64 bits, and its
    // low 32 bits read as a signed int give -1024.
    QTest::newRow("largest double below 2^63") << "9223372036854774784" << 9223372036854774784.0 << -1024;
    QTest::newRow("its negative") << "-9223372036854774784" << -9223372036854774784.0 << 1024;
    // The lowest signed 64-bit value is in range; the 0 comes from its low 32 bits, which are all
    // zero, and not from the rule for numbers that do not fit.
    QTest::newRow("-2^63 fits") << "-9223372036854775808" << -9223372036854775808.0 << 0;
    QTest::newRow("2^64 + 40 does not fit: 0, not 40") << "18446744073709551656" << 18446744073709551656.0 << 0;
    QTest::newRow("1e308 does not fit: 0") << "1e308" << 1e308 << 0;
    QTest::newRow("-1e400 is minus infinite, whole 0") << "-1e400" << -kInf << 0;

    // Signs and points on their own, and where the point may stand.
    QTest::newRow("lone plus") << "+" << 0.0 << 0;
    QTest::newRow("lone minus") << "-" << 0.0 << 0;
    QTest::newRow("lone point") << "." << 0.0 << 0;
    QTest::newRow("sign and point") << "-." << 0.0 << 0;
    QTest::newRow("sign, blank, digit") << "- 5" << 0.0 << 0;
    QTest::newRow("point first") << ".5" << 0.5 << 0;
    QTest::newRow("point last") << "5." << 5.0 << 5;
    QTest::newRow("minus point five") << "-.5" << -0.5 << 0;
    QTest::newRow("point then exponent") << "5.e1" << 50.0 << 50;
    QTest::newRow("point first then exponent") << ".5e1" << 5.0 << 5;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2 << 1;
    QTest::newRow("leading zeros") << "000000000000000000000000090" << 90.0 << 90;
    QTest::newRow("no group separators") << "1,000" << 1.0 << 1;
    // Reading stops at the x, leaving only the leading 0.
    QTest::newRow("no hexadecimal") << "0x1A" << 0.0 << 0;
    QTest::newRow("no words for infinity") << "inf" << 0.0 << 0;
    QTest::newRow("no words for NaN") << "nan" << 0.0 << 0;

    // Full-width forms.
    QTest::newRow("full-width minus") << fullWidth("-5") << -5.0 << -5;
    QTest::newRow("full-width plus") << fullWidth("+5") << 5.0 << 5;
    QTest::newRow("full-width point") << fullWidth("5.5") << 5.5 << 5;
    QTest::newRow("full-width e") << fullWidth("1e2") << 100.0 << 100;
    QTest::newRow("full-width E") << fullWidth("1E2") << 100.0 << 100;
    QTest::newRow("full-width d") << fullWidth("2d2") << 200.0 << 200;
    // The exponent sign may be full-width as well: 2 times 10^-1 is 0.2, which truncates to 0.
    QTest::newRow("full-width D") << fullWidth("2D-1") << 0.2 << 0;
    QTest::newRow("full-width blank first") << fullWidth(" 90") << 90.0 << 90;
    QTest::newRow("mixed widths") << QStringLiteral("1２.５e1") << 125.0 << 125;
    // U+0663 is the Arabic-Indic digit three: a decimal digit to Unicode, but not to this reader.
    QTest::newRow("other digits are not digits") << QStringLiteral("\u0663") << 0.0 << 0;

    // White space first; control characters are not white space.
    QTest::newRow("tab and newline first") << "\t\n 60" << 60.0 << 60;
    QTest::newRow("CR LF around") << "\r\n60\r\n" << 60.0 << 60;
    QTest::newRow("a newline ends it") << "6\n0" << 6.0 << 6;
    QTest::newRow("control character first") << "\x01" "60" << 0.0 << 0;
    QTest::newRow("control character after") << "60\x01" << 60.0 << 60;
    // Built from a QChar because a NUL inside a C string literal would end the text before the 60.
    QTest::newRow("NUL first") << QString(QChar(0)) + "60" << 0.0 << 0;
    QTest::newRow("lone surrogate first") << QString(QChar(0xD800)) + "60" << 0.0 << 0;
    QTest::newRow("lone surrogate after") << "60" + QString(QChar(0xDC00)) << 60.0 << 60;
    QTest::newRow("replacement character first") << QString(QChar(0xFFFD)) + "60" << 0.0 << 0;

    // Exponents: letters without digits end the number before the letter.
    QTest::newRow("1e+") << "1e+" << 1.0 << 1;
    QTest::newRow("1e-") << "1e-" << 1.0 << 1;
    QTest::newRow("1D") << "1D" << 1.0 << 1;
    QTest::newRow("1ex") << "1ex" << 1.0 << 1;
    QTest::newRow("1e+5") << "1e+5" << 1e5 << 100000;
    QTest::newRow("1E-2") << "1E-2" << 0.01 << 0;
    QTest::newRow("second exponent ignored") << "1e5e3" << 1e5 << 100000;
    QTest::newRow("-2.5d1") << "-2.5d1" << -25.0 << -25;
    QTest::newRow("too small reads 0") << "1e-400" << 0.0 << 0;
    QTest::newRow("huge exponent") << "1e999999999999999999999" << kInf << 0;
    QTest::newRow("huge negative exponent") << "1e-999999999999999999999" << 0.0 << 0;
    // Zero stays zero whatever the exponent; it must not turn into infinity or NaN.
    QTest::newRow("zero with huge exponent") << "0e999999999999" << 0.0 << 0;
    // 1e310 alone is beyond a double, yet the value is 10^-6 times 10^310 = 1e304. Digits and
    // exponent have to be weighed together before overflow is decided.
    QTest::newRow("small mantissa, large exponent") << "0.000001e310" << 1e304 << 0;

    // Very long numbers.
    QTest::newRow("100,000 nines") << QString(100000, QLatin1Char('9')) << kInf << 0;
    // The digits alone would overflow and the exponent alone would underflow; only taken together
    // do they give 1.
    QTest::newRow("10^99999 times 1e-99999") << "1" + QString(99999, QLatin1Char('0')) + "e-99999"
                                            << 1.0 << 1;
    QTest::newRow("100,000 zeros after the point")
        << "0." + QString(100000, QLatin1Char('0')) + "1" << 0.0 << 0;
    QTest::newRow("100,000 blanks first") << QString(100000, QLatin1Char(' ')) + "50" << 50.0 << 50;
    // The digits beyond a double's precision must neither disturb the value nor overflow anything.
    QTest::newRow("100,000 digits of 7 after 5.") << "5." + QString(100000, QLatin1Char('7')) << 5.7777777777777777
                                                   << 5;
}

void NumberTest::readsNumberAndWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, whole);
    const double read = ToNumber(text);
    // Infinities are checked by kind and sign, apart from the ordinary comparison of finite
    // numbers.
    if (std::isinf(number)) {
        QVERIFY(std::isinf(read));
        QCOMPARE(std::signbit(read), std::signbit(number));
    } else {
        // QCOMPARE on doubles accepts a tiny relative difference, so it cannot tell 2^63 - 1024
        // from 2^63. The whole-number column does: -1024 for one and 0 for the other.
        QCOMPARE(read, number);
    }
    // The whole number is checked along both routes, from the number just read and straight from
    // the text, so the two cannot drift apart.
    QCOMPARE(ToWhole(read), whole);
    QCOMPARE(WholeNumberOf(text), whole);
}

QTEST_MAIN(NumberTest)
#include "test_number.moc"
