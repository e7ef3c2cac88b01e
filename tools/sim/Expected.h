/*
 * Holds either a value of T or an error message. It is built implicitly from a T or from an
 * Unexpected, so a function can return either directly; Expected<void> records only success or the
 * message.
 */
#pragma once
// A value or the message saying why there is none. (std::expected is not
// available to every compiler the project builds with.)
#include <optional>
#include <string>
#include <utility>

namespace rivo::sim {

struct Unexpected {
    explicit Unexpected(std::string why) : message(std::move(why)) {}
    std::string message;
};

template <class T>
class Expected {
public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(Unexpected e) : error_(std::move(e.message)) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Throws std::bad_optional_access when this holds an error instead of a value.
    T& value() { return value_.value(); }
    const T& value() const { return value_.value(); }
    // Empty while a value is held.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class Expected<void> {
public:
    // A default-constructed Expected<void> is a success, so `return {};` reports success.
    Expected() = default;
    Expected(Unexpected e) : ok_(false), error_(std::move(e.message)) {}

    bool has_value() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

}  // namespace rivo::sim
