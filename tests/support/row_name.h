#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Names each row of a parameterised table by its Name field, so a failure says which row it was.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.Name;
    }
};

namespace test_support {

// Prints a table row by its Name in place of its bytes. A test file brings it in with
// `using test_support::PrintTo;` in the namespace of its rows, where GoogleTest looks for it.
template <typename Row>
requires requires(std::ostream& out, const Row& row) {
    out << row.Name;
}
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.Name;
}

}  // namespace test_support
