/*
 * Builds the panel's commands and action lines by joining bytes; cells go in as given, neither
 * parsed nor trimmed.
 */
#include "core/commands.h"

namespace panel {

QByteArray ServoCommand(int position, char letter)
{
    QByteArray command = QByteArray::number(position);
    command.append(letter);
    return command;
}

QByteArray ActionCommand(const RowCells &cells)
{
    QByteArray command;
    for (size_t k = 0; k < cells.size(); ++k) {
        command.append(cells[k]);
        command.append(kServoLetters[k]);
    }
    return command;
}

// The literal is kServoLetters in order, so the two must change together; a single blank in a cell
// already makes the row non-empty.
bool IsEmptyRowCommand(const QByteArray &command) { return command == "abcd"; }

QByteArray ActionLine(const RowCells &cells)
{
    // Starting with the first cell keeps commas strictly between cells: four empty ones give ",,,"
    // and CR LF.
    QByteArray line = cells[0];
    for (size_t k = 1; k < cells.size(); ++k) {
        line.append(',');
        line.append(cells[k]);
    }
    line.append("\r\n");
    return line;
}

} // namespace panel
