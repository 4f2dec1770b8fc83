/*
 * Escapes a string into JSON in one pass, appending straight to the caller's buffer.
 */
#include "core/JsonText.h"

namespace eng {

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape go in at once.
    const char* run = s.data();
    const char* const end = s.data() + s.size();
    for (const char* p = run; p != end; ++p) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; unsigned, they are copied unchanged.
        const auto c = static_cast<unsigned char>(*p);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        // For a"b this flushes a, the switch adds the escaped quote, and the append after the loop
        // adds b.
        out.append(run, static_cast<size_t>(p - run));
        run = p + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(run, static_cast<size_t>(end - run));
    out += '"';
}

}  // namespace eng
