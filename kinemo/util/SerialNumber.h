#pragma once

namespace kinemo {

// Takes the next number of a process-wide 32-bit serial counter: answers the
// counter's value and advances it. Past INT_MAX the counter goes on at INT_MIN,
// as 32-bit arithmetic wraps, instead of overflowing a signed int (undefined
// behaviour): a long-running process makes more than 2^31 strings, pages or
// error lines and keeps going.
inline int takeSerialNumber(int& counter) {
    const int number = counter;
    counter = static_cast<int>(static_cast<unsigned int>(counter) + 1u);
    return number;
}

}  // namespace kinemo
