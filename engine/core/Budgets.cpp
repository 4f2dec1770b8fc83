#include "core/Budgets.h"

#include <fmt/format.h>

namespace eng {

std::string Thousands(int64_t n) {
    const bool negative = n < 0;
    // Digits of the magnitude; INT64_MIN's magnitude does not fit an int64_t.
    uint64_t m = negative ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits = std::to_string(m), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string BudgetLimit(const char* budget, int64_t limit) {
    return fmt::format("at most {} (budget {})", Thousands(limit), budget);
}

}  // namespace eng
