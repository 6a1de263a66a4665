#pragma once

// Numbers as a reason names them: "32, 48 and 56" (one alone: "32").
// Shared by the Layer I encoder's refusals and the stand-ins' ones.
#include <string>
#include <vector>

namespace layer1 {

std::string ListedNumbers(const std::vector<int> &values);

} // namespace layer1
