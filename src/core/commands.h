#pragma once
// Everything the panel puts on the serial line or into an action file.
#include <QByteArray>

#include <array>

namespace panel {

// Servo letters in servo order: gripper, shoulder, elbow, base rotation.
inline constexpr std::array<char, 4> kServoLetters = {'a', 'b', 'c', 'd'};

// The mode letters.
inline constexpr char kPotentiometerMode = 'm';
inline constexpr char kHostMode = 'n';

using RowCells = std::array<QByteArray, 4>;

// A servo's position in decimal followed at once by its letter: 90c.
QByteArray ServoCommand(int position, char letter);

// One table row for the line: each cell's bytes, unchanged, followed by its
// servo letter. The row of four empty cells gives "abcd".
QByteArray ActionCommand(const RowCells &cells);

// The text an empty row gives; such a row is never sent.
bool IsEmptyRowCommand(const QByteArray &command);

// One recorded action for the action file: c1,c2,c3,c4 and CR LF.
QByteArray ActionLine(const RowCells &cells);

} // namespace panel
