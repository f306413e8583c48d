#pragma once

#include <stdexcept>

namespace ms {

// A problem in a data file. The message is one line that names the file and the place in it; the
// loaders catch it at their edge and report it instead of loading anything.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ms
