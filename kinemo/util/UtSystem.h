#pragma once

namespace kinemo {

// Clock, byte order and process exit.
class UtSystem {
public:
    // The library's byte order answer: little-endian (false), a constant; nothing is probed.
    static bool isBigEndian() { return false; }

    // Wall clock in milliseconds, counted within a period of 1 000 000 seconds
    // (about 11.6 days): it starts again from 0 at the end of each period.
    static long long getTimeMSec();

    // The clock of all animation: the user time when one is set (not 0), else the
    // wall clock.
    static long long getUserTimeMSec();

    // Sets the user time in milliseconds; 0 returns the animation clock to the wall clock.
    static void setUserTimeMSec(long long t);

    // Freezes the animation clock at the current wall-clock time until the next update.
    static void updateUserTimeMSec();

    // Flushes standard output, then ends the process with status.
    static void exit(int status);

private:
    // User time in milliseconds; 0 means none is set.
    static long long userTimeMSec;
};

}  // namespace kinemo
