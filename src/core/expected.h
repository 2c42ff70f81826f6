// A value or an error, for operations that fail on their input. A small
// stand-in for std::expected, which the toolchain's C++20 mode lacks.
#pragma once

#include "core/internal_error.h"

#include <utility>
#include <variant>

namespace tovrin {

// Carries either a result or an error out of a function. The function returns a plain value on
// success or the result of unexpected(...) on failure, and both convert implicitly. The caller
// tests the object before reading a side, because each accessor first checks that its side is the
// one held.
template <typename E>
struct Unexpected {
    E error;
};

template <typename E>
Unexpected<E> unexpected(E error) {
    return Unexpected<E>{std::move(error)};
}

template <typename T, typename E>
class Expected {
public:
    // Both constructors pick the side by index rather than by type, so success and failure stay
    // distinct even when T and E are the same type.
    Expected(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : data_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return data_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() {
        internal_check(has_value(), "value taken from a failed result");
        return std::get<0>(data_);
    }
    const T& value() const {
        internal_check(has_value(), "value taken from a failed result");
        return std::get<0>(data_);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() {
        internal_check(!has_value(), "error taken from a successful result");
        return std::get<1>(data_);
    }
    const E& error() const {
        internal_check(!has_value(), "error taken from a successful result");
        return std::get<1>(data_);
    }

private:
    std::variant<T, E> data_;
};

} // namespace tovrin
