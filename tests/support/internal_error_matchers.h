// Helpers for asserting that code stops with a given internal error.
#pragma once

#include "core/internal_error.h"

#include <string>

#include <gtest/gtest.h>

// Runs statement and expects it to raise an InternalError whose message is
// exactly `expected` (or, with EXPECT_INTERNAL_ERROR_ANY, any message).
#define EXPECT_INTERNAL_ERROR(statement, expected)                                                 \
    do {                                                                                           \
        bool tovrin_raised_ = false;                                                               \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const tovrin::InternalError& tovrin_error_) {                                     \
            tovrin_raised_ = true;                                                                 \
            EXPECT_EQ(std::string(tovrin_error_.what()), std::string(expected));                   \
        }                                                                                          \
        EXPECT_TRUE(tovrin_raised_) << "expected internal error: " << (expected);                  \
    } while (false)

#define EXPECT_INTERNAL_ERROR_ANY(statement) EXPECT_THROW(statement, tovrin::InternalError)
