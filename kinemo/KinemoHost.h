#pragma once

// The header a host program starts from. It brings in the library's front door
// (Kinemo: init, dispose, errors, the log handler), the model for the OpenGL ES
// renderer (KinemoModelAndroid: loading, parameters, textures, update, draw)
// and LDString, which the file loader takes (a const char* converts to it).

#include "kinemo/Kinemo.h"
#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/type/LDString.h"
