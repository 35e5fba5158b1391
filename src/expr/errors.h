#pragma once
// The two failures that leave the evaluator as exceptions: a number in the
// expression text that cannot be converted (from Compile), and the square
// root of a negative number (from Evaluate). Every other problem becomes an
// error element or an error result.

#include <stdexcept>
#include <string>

namespace vistel::expr {

class EConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EInvalidFloatOp : public std::runtime_error {
public:
    EInvalidFloatOp() : std::runtime_error("Invalid floating point operation") {}
};

} // namespace vistel::expr
