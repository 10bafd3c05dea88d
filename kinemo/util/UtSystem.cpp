/*
 * Supplies a millisecond clock and a stored user time that, once set, stands still until it is set
 * or updated again.
 */
#include "kinemo/util/UtSystem.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

namespace kinemo {

long long UtSystem::userTimeMSec = 0;

long long UtSystem::getTimeMSec() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Keeps the result below 10^9 ms; it drops back to 0 about every 11.6 days, so a difference
    // across that point is negative.
    const double secondsInPeriod = static_cast<double>(now.tv_sec % 1000000);
    const double microseconds = static_cast<double>(now.tv_usec);
    return static_cast<long long>((secondsInPeriod + microseconds * 0.000001) * 1000);
}

long long UtSystem::getUserTimeMSec() {
    // Zero means not set, so setUserTimeMSec(0) returns callers to the running clock.
    return userTimeMSec != 0 ? userTimeMSec : getTimeMSec();
}

void UtSystem::setUserTimeMSec(long long t) {
    userTimeMSec = t;
}

void UtSystem::updateUserTimeMSec() {
    userTimeMSec = getTimeMSec();
}

void UtSystem::exit(int status) {
    fflush(stdout);
    std::exit(status);
}

}  // namespace kinemo
