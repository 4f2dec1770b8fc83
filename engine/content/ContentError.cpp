/*
 * Turns foreign exceptions into the content error format and finds the likely intended spelling of
 * an unknown name. DidYouMean ranks its candidates by EditDistance and returns text ready to
 * append to a message.
 */
#include "content/ContentError.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <nlohmann/json.hpp>

namespace eng::content {

ContentError ForeignAsContentError(const std::string& file, const std::string& pointer) {
    std::string what;
    try {
        // Rethrows the exception in flight to sort it by type; outside a catch block this would
        // end the program. ContentError is tested first because it is also a std::exception, and
        // would otherwise get a second file and place in front.
        throw;
    } catch (const ContentError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        what = "out of memory while reading (the file asks for more than can be made)";
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.type_error.302] type must be string, but is number" -> the reason.
        what = e.what();
        if (size_t p = what.find("] "); p != std::string::npos && what.rfind("[json.", 0) == 0)
            what = what.substr(p + 2);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an unknown fault while reading";
    }
    return ContentError(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
}

size_t EditDistance(std::string_view a, std::string_view b) {
    // One row is enough: before pass i, row[j] is the distance from the first i-1 letters of a to
    // the first j of b. diag saves the old row[j-1] before it is overwritten. For "ab" and "b" the
    // row goes 0 1, then 1 1, then 2 1, so the result is 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + cost});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
    // A typo changes a few letters; a different word changes most of them.
    size_t limit = std::max<size_t>(2, name.size() / 3);
    const std::string* best = nullptr;
    size_t bestDistance = limit + 1;
    for (const std::string& c : candidates) {
        size_t d = EditDistance(name, c);
        // Case-only differences are the likeliest slip of all.
        bool sameIgnoringCase = c.size() == name.size() &&
                                std::equal(c.begin(), c.end(), name.begin(), [](char x, char y) {
                                    return std::tolower(static_cast<unsigned char>(x)) ==
                                           std::tolower(static_cast<unsigned char>(y));
                                });
        // "PLAYER" and "Player" are 5 edits apart, over the limit of 2, but count as 1 here. An
        // exact match stays at 0.
        if (sameIgnoringCase) d = std::min<size_t>(d, 1);
        // The strict comparison keeps the earlier candidate on a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    if (!best || bestDistance == 0) return {};
    return " (did you mean '" + *best + "'?)";
}

}  // namespace eng::content
