/*
 * Splits a packed value into two signed halves: 0xFFFF0005 gives x 5, y -1.
 */
#include "Types.h"

CPoint::CPoint(LPARAM dwPoint)
    : tagPOINT{
          static_cast<int16_t>(static_cast<uint16_t>(static_cast<ULONG_PTR>(dwPoint) & 0xFFFFu)),
          static_cast<int16_t>(
              static_cast<uint16_t>((static_cast<ULONG_PTR>(dwPoint) >> 16) & 0xFFFFu))} {}
