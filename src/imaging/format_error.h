#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane {

// A file that breaks its format; what() says how, in the user's words.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A FormatError that also names the fault from its format's own list
// (`Fault`, an enumeration), so that callers and tests tell faults apart
// without reading the text. The text comes from the format's one table of
// texts, text_of(Fault, details), declared beside the enumeration; `details`
// are the numbers and names it quotes from the file.
template <typename Fault>
class FaultError : public FormatError {
public:
    explicit FaultError(Fault fault, std::initializer_list<std::string> details = {})
        : FormatError(text_of(fault, details)), fault_(fault) {}

    Fault fault() const { return fault_; }

private:
    Fault fault_;
};

// `text` with each {0} to {9} replaced by that detail, for the tables of texts.
std::string fill_in(std::string_view text, std::initializer_list<std::string> details);

}  // namespace orvane
