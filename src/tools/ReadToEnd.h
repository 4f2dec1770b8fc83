// Reading a child's pipe to its end: the level tools hear their forked runs through pipes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

namespace tools {

/// Everything `fd` yields until end of file or an error, retrying reads a signal cut short.
/// Leaves `fd` open.
inline std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace tools
