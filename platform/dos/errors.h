// DOS error codes (int 21h, carry set) and the small result type the typed
// services return.
#pragma once

#include <cstdint>
#include <utility>

namespace dos {

enum Error : uint16_t {
    kOk = 0,
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInsufficientMemory = 8,
    kInvalidBlock = 9,
    kInvalidAccessCode = 12,
    kInvalidData = 13,
    kInvalidDrive = 15,
    kRemoveCurrentDir = 16,
    kNotSameDevice = 17,
    kNoMoreFiles = 18,
    kWriteProtect = 19,
    kDriveNotReady = 21,
    kWriteFault = 29,
    kReadFault = 30,
    kGeneralFailure = 31,
    kFileExists = 80,
    kCannotMake = 82,
    kFailOnInt24 = 83,
};

// A value or a DOS error.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Error error) : error_(error) {}         // NOLINT
    bool ok() const { return error_ == kOk; }
    explicit operator bool() const { return ok(); }
    Error error() const { return error_; }
    const T& value() const { return value_; }
    T& value() { return value_; }
    const T& operator*() const { return value_; }
    T& operator*() { return value_; }
    const T* operator->() const { return &value_; }
    T* operator->() { return &value_; }

private:
    T value_{};
    Error error_ = kOk;
};

}  // namespace dos
