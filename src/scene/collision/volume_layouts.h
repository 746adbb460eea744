#pragma once
// The stored layouts that more than one volume kind shares, each written once for both
// directions (IO is TBinaryReader or TBinaryWriter; V is const when writing).
#include "platform/binary_codec.h"

// Red, green, blue: the tail of every kind's stored form.
template <class IO, class V>
void ColourBlock(IO& io, V& v) {
  io.U8(v.m_RedTint);
  io.U8(v.m_GreenTint);
  io.U8(v.m_BlueTint);
}

// Name, min x y z, max x y z, colour: 283 bytes. The 2-D box and the 3-D box store the
// same form under their own kind bytes.
template <class IO, class V>
void BoxBlock(IO& io, V& b) {
  io.Name(b.m_Name);
  io.Vec3(b.m_Min);
  io.Vec3(b.m_Max);
  ColourBlock(io, b);
}
