/*
 * Joins numbers as prose, with commas between them and "and" before the last: {32, 48, 56} gives
 * "32, 48 and 56".
 */
#include "ListedNumbers.h"

namespace layer1 {

std::string ListedNumbers(const std::vector<int> &values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        // With two values the only separator is " and "; an empty vector yields an empty string.
        if (i > 0)
            text += i + 1 == values.size() ? " and " : ", ";
        text += std::to_string(values[i]);
    }
    return text;
}

} // namespace layer1
