// What comes back from anything that meets the outside world (files, the command line, the
// environment): a value, or an error with the one-line message a user reads. Unread results do
// not compile silently.
#pragma once

#include "engine/core/Assert.h"

#include <string>
#include <utility>
#include <variant>

struct Error {
    std::string message; // one line, naming what was read and the problem
    // What the caller needs beyond the message, set where the meaning is documented (an exit
    // code, a line number); 0 otherwise.
    int code = 0;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool IsValid() const { return _state.index() == 0; }
    explicit operator bool() const { return IsValid(); }

    // Reading the value of an error, or the error of a value, is a programmer error.
    T& Get() & {
        SF_ASSERT(IsValid(), "a failed result has no value");
        return std::get<0>(_state);
    }
    const T& Get() const& {
        SF_ASSERT(IsValid(), "a failed result has no value");
        return std::get<0>(_state);
    }
    T&& Get() && {
        SF_ASSERT(IsValid(), "a failed result has no value");
        return std::get<0>(std::move(_state));
    }
    T* operator->() { return &Get(); }
    const T* operator->() const { return &Get(); }
    T& operator*() & { return Get(); }
    const T& operator*() const& { return Get(); }

    const Error& GetError() const {
        SF_ASSERT(!IsValid(), "a good result has no error");
        return std::get<1>(_state);
    }
    // The error's message; empty for a value.
    const std::string& ErrorMessage() const {
        static const std::string none;
        return IsValid() ? none : std::get<1>(_state).message;
    }

private:
    std::variant<T, Error> _state;
};

// Success with nothing to give back.
struct Done {};
