/*
 * Keeps a snapshot of the library's public static counters, draw-order range and default page
 * size, and writes it back on request. The snapshot is one file-local struct that read() fills and
 * recordProcessStart() replaces; restoreProcessStart() first runs the library's own reset calls,
 * then copies the fields back one by one. A new value therefore needs a field, an entry in read()
 * and an assignment in the restore.
 */
#include "support/ProcessState.h"

#include "kinemo/Kinemo.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/io/FileFormat2.h"
#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/AvatarPartsItem.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/type/LDString.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtSystem.h"

namespace kinemo {
namespace test {

namespace {

// The public counters and ranges, as they were at process start.
struct PublicValues {
    // read() fills these fields by position, so their order must match its list; two swapped int
    // entries would still compile.
    int totalMinOrder;
    int totalMaxOrder;
    int modelCount;
    int partsItemCount;
    int partsCount;
    int modelImplCount;
    int textureCount;
    int stringCount;
    int fixedPageCount;
    unsigned int defaultPageSize;
    int motionNo;
    int motionQueueEntNo;
};

PublicValues read() {
    return PublicValues{
        kinemo::IDrawData::totalMinOrder,      kinemo::IDrawData::totalMaxOrder,
        kinemo::AKinemoModel::INSTANCE_COUNT,  kinemo::AvatarPartsItem::INSTANCE_COUNT,
        kinemo::PartsData::INSTANCE_COUNT,     kinemo::ModelImpl::INSTANCE_COUNT,
        kinemo::DDTexture::INSTANCE_COUNT,     kinemo::LDString::totalInstanceNo,
        kinemo::MHPageHeaderFixed::pageAmount, kinemo::MemoryHolderFixed::defaultPageSize,
        kinemo::KinemoMotion::totalMotionNo,   kinemo::MotionQueueEnt::static_motionQueueEntNo};
}

// Filled during static initialization, so a restore has values to copy even before
// recordProcessStart() takes the snapshot again from main.
PublicValues atStart = read();

}  // namespace

void recordProcessStart() {
    atStart = read();
}

void restoreProcessStart() {
    kinemo::Kinemo::resetProcessState_TestImpl();
    kinemo::UtDebug::resetErrors_TestImpl();
    // Undoes a handler a test installed, including the null one that silences the log.
    kinemo::Kinemo::setLogHandler(&kinemo::Kinemo::standardOutputLogHandler, nullptr);
    kinemo::FileFormat2::removeTestClasses_TestImpl();
    // Time 0 unpins the animation clock.
    kinemo::UtSystem::setUserTimeMSec(0);

    // Assigned after the resets above, so whatever those do to these values is overwritten: a
    // model count of 0 at the start is 0 again even if a test left it at 1.
    kinemo::IDrawData::totalMinOrder = atStart.totalMinOrder;
    kinemo::IDrawData::totalMaxOrder = atStart.totalMaxOrder;
    kinemo::AKinemoModel::INSTANCE_COUNT = atStart.modelCount;
    kinemo::AvatarPartsItem::INSTANCE_COUNT = atStart.partsItemCount;
    kinemo::PartsData::INSTANCE_COUNT = atStart.partsCount;
    kinemo::ModelImpl::INSTANCE_COUNT = atStart.modelImplCount;
    kinemo::DDTexture::INSTANCE_COUNT = atStart.textureCount;
    kinemo::LDString::totalInstanceNo = atStart.stringCount;
    kinemo::MHPageHeaderFixed::pageAmount = atStart.fixedPageCount;
    kinemo::MemoryHolderFixed::defaultPageSize = atStart.defaultPageSize;
    kinemo::KinemoMotion::totalMotionNo = atStart.motionNo;
    kinemo::MotionQueueEnt::static_motionQueueEntNo = atStart.motionQueueEntNo;
}

}  // namespace test
}  // namespace kinemo
