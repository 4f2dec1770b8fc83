/*
 * Turns JSON text into a document and words the errors for text it refuses. ParseJson scans the
 * raw text for NUL bytes and excessive nesting before nlohmann's parser runs, and LineColumn
 * converts the byte offset of a problem into the position at the front of the message. The
 * remaining functions are stateless helpers that phrase keys and values for messages.
 */
#include "content/Json.h"

#include <fmt/format.h>

#include "content/ContentError.h"

namespace eng::content {

void LineColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; the position goes in front in our own form, the rest is kept.
std::string Reason(const std::string& what) {
    std::string r = what;
    if (size_t p = r.find("] "); p != std::string::npos && r.rfind("[json.exception", 0) == 0)
        r = r.substr(p + 2);
    // Cuts through the first ": ", which ends the parser's own position, so the line and column do
    // not appear twice. Messages that do not start with "parse error" keep their full text.
    if (size_t p = r.find(": "); p != std::string::npos && r.rfind("parse error", 0) == 0)
        r = r.substr(p + 2);
    return r;
}

}  // namespace

Json ParseJson(std::string_view text, const std::string& file) {
    // The parser stops quietly at a NUL; a text file never holds one, so it is damage.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        size_t line, column;
        LineColumn(text, nul, line, column);
        throw ContentError(fmt::format("{}:{}:{}: a NUL byte in a text file", file, line, column));
    }
    // Readers walk documents recursively; a hostile nesting depth would exhaust the stack.
    size_t depth = 0;
    // Brackets inside strings must not count as nesting, so the scan follows quotes and
    // backslashes: in "a\"[" the escaped quote does not end the string and the bracket is ignored.
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            // The increment comes before the comparison, so 256 open levels pass and the 257th is
            // refused.
            if (++depth > kMaxJsonDepth) {
                size_t line, column;
                LineColumn(text, i, line, column);
                throw ContentError(fmt::format("{}:{}:{}: nested deeper than {} levels", file, line,
                                               column, kMaxJsonDepth));
            }
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is skipped, since the unsigned count would wrap;
            // the parser reports it afterwards.
            --depth;
        }
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // e.byte is one past the offending character (1-based); 0 when unknown.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        size_t line, column;
        LineColumn(text, offset, line, column);
        throw ContentError(fmt::format("{}:{}:{}: {}", file, line, column, Reason(e.what())));
    } catch (const Json::exception& e) {
        // Exceptions other than parse_error have no byte offset, so only the file is named. This
        // handler must stay second, because parse_error derives from Json::exception.
        throw ContentError(fmt::format("{}: {}", file, Reason(e.what())));
    }
}

// Works in a single pass, so the '~' of an inserted "~1" is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string EscapePointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ShortJson(const Json& j) {
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    if (j.is_binary()) return "a binary value";
    return j.dump();
}

std::string DescribeJsonType(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        default:
            return "a binary value";
    }
}

}  // namespace eng::content
