#pragma once

namespace kinemo {

// The type tags of the object stream: the variable-length number written in
// front of every object says what follows. Tags from FIRST_CLASS_NO on that are
// not identifier tags are class numbers of the class table (FileFormat2). The
// reader and the model writer share these numbers.
namespace TypeTag {

constexpr int TAG_NULL = 0;
constexpr int TAG_STRING = 1;
constexpr int TAG_COLOR = 10;
constexpr int TAG_RECTF_DOUBLE = 11;
constexpr int TAG_RECTF = 12;
constexpr int TAG_POINTF_DOUBLE = 13;
constexpr int TAG_POINTF = 14;
constexpr int TAG_VECTOR = 15;
constexpr int TAG_AFFINE = 17;
constexpr int TAG_RECT = 21;
constexpr int TAG_POINT = 22;
constexpr int TAG_NESTED_ARRAY = 23;
constexpr int TAG_INT_ARRAY = 25;
constexpr int TAG_DOUBLE_ARRAY = 26;
constexpr int TAG_FLOAT_ARRAY = 27;
constexpr int TAG_BACK_REFERENCE = 33;
constexpr int TAG_DRAW_DATA_ID = 50;
constexpr int TAG_BASE_DATA_ID = 51;
constexpr int TAG_PARAM_ID = 60;
constexpr int TAG_PARTS_DATA_ID = 134;

constexpr int FIRST_CLASS_NO = 48;

}  // namespace TypeTag

}  // namespace kinemo
