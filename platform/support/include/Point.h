// A point in float coordinates (pixel centres lie on whole numbers).
#pragma once

#include <SupportDefs.h>

class BRect;

class BPoint
{
public:
    float x = 0;
    float y = 0;

    constexpr BPoint() = default;
    constexpr BPoint(float X, float Y) : x(X), y(Y) {}

    void Set(float X, float Y)
    {
        x = X;
        y = Y;
    }
    // Moves the point inside the rectangle (edges included).
    void ConstrainTo(BRect rect);

    BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
    BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
    BPoint& operator+=(const BPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    BPoint& operator-=(const BPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const BPoint& p) const { return !(*this == p); }
};

inline constexpr BPoint B_ORIGIN(0, 0);
