// The error of a clip that cannot be loaded: it names the file, the place in it and what was
// expected ("assets/sounds/coin.json: /layers/0/wave: expected one of ...").
#pragma once

#include <stdexcept>
#include <string>

namespace eng {

class ClipError : public std::runtime_error {
  public:
    explicit ClipError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace eng
