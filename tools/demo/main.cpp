// Starts the Kinemo library, shows which version is running and stops it again.

#include <cstdio>

#include "kinemo/Kinemo.h"

int main() {
    // The first start of a process prints the banner.
    kinemo::Kinemo::init();
    std::printf("Kinemo %s (version number %d)\n", kinemo::Kinemo::getVersionStr(),
                kinemo::Kinemo::getVersionNo());
    kinemo::Kinemo::dispose();
    return 0;
}
