#pragma once
// Reading numbers from what the operator typed.
#include <QString>

#include <cstdint>

namespace panel {

// The number at the start of a text, as a double. Full-width digits, signs,
// point, e/E/d/D and the full-width blank count as their ASCII forms; leading
// white space is skipped; the longest leading decimal number is read (optional
// sign, digits with at most one point, optional exponent e/E/d/D with optional
// sign and at least one digit). What follows is ignored. No number reads 0; a
// number too large reads as infinite with its sign, one too small as 0.
double ToNumber(const QString &text);

// The whole number a handler uses: truncated toward zero, the low 32 bits of
// the 64-bit truncation read as signed; 0 when the truncation does not fit in
// 64 bits (infinite and NaN included).
std::int32_t ToWhole(double number);

// Both together, as every handler that wants a whole number from a box uses.
inline std::int32_t WholeNumberOf(const QString &text) { return ToWhole(ToNumber(text)); }

} // namespace panel
