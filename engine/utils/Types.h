// Fixed-width type names used throughout the library, and the display point type.
#ifndef BRAILLE_ENGINE_UTILS_TYPES_H
#define BRAILLE_ENGINE_UTILS_TYPES_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

typedef bool BOOL;  // one byte, not an integer
typedef uint8_t BYTE;
typedef uint8_t HANCHAR;
typedef HANCHAR* HANPCHAR;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef intptr_t LONG_PTR;
typedef LONG_PTR LPARAM;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef uint32_t WPARAM;
typedef wchar_t TCHAR;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

#ifdef __cplusplus

// A position on the braille display: x is the cell, y the line.
class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(LONG initX, LONG initY) : tagPOINT{initX, initY} {}
    // Low 16 bits give x, high 16 bits give y, each read as a signed 16-bit value.
    explicit CPoint(LPARAM dwPoint);

    BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const { return !(*this == point); }
};

static_assert(sizeof(BOOL) == 1, "BOOL is one byte");
static_assert(sizeof(CPoint) == sizeof(POINT), "CPoint adds no fields");

#endif  // __cplusplus

#endif  // BRAILLE_ENGINE_UTILS_TYPES_H
