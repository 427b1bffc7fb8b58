#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each row of a parameterised table by its Name field, so a failure says which row it was.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.Name;
    }
};
