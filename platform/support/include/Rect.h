// A rectangle with inclusive float edges: Width() is right - left, so
// BRect(0, 0, 9, 9) covers 10 x 10 pixels. A rectangle whose right is less
// than its left (or bottom less than top) is invalid, i.e. empty.
#pragma once

#include <cmath>

#include <Point.h>

// Plain value type whose four edges are public and stored exactly as given: nothing sorts or
// checks them, so callers test IsValid() where emptiness matters. InsetBy, OffsetBy and OffsetTo
// change the object and return it for chaining, while their Copy forms run the same code on a
// copy. The set operations build new rectangles from the edges alone, and their result can be
// invalid.
class BRect
{
public:
    // These defaults make a fresh rectangle invalid, with a Width() and Height() of -1.
    float left = 0;
    float top = 0;
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    BPoint LeftTop() const { return BPoint(left, top); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    BPoint LeftBottom() const { return BPoint(left, bottom); }
    BPoint RightTop() const { return BPoint(right, top); }
    void SetLeftTop(BPoint p)
    {
        left = p.x;
        top = p.y;
    }
    void SetRightBottom(BPoint p)
    {
        right = p.x;
        bottom = p.y;
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Rounds up the edge distance, which is one less than the pixel count: edges 0 and 9 give 9,
    // edges 0 and 9.5 give 10.
    int32 IntegerWidth() const { return static_cast<int32>(std::ceil(right - left)); }
    int32 IntegerHeight() const { return static_cast<int32>(std::ceil(bottom - top)); }
    bool IsValid() const { return left <= right && top <= bottom; }

    // Negative amounts grow the rectangle. Insetting by more than half the size leaves it invalid:
    // (0, 0, 9, 9) inset by 5 becomes (5, 5, 4, 4).
    BRect& InsetBy(float dx, float dy)
    {
        left += dx;
        top += dy;
        right -= dx;
        bottom -= dy;
        return *this;
    }
    BRect& OffsetBy(float dx, float dy)
    {
        left += dx;
        top += dy;
        right += dx;
        bottom += dy;
        return *this;
    }
    BRect& OffsetBy(BPoint p) { return OffsetBy(p.x, p.y); }
    BRect& OffsetTo(float x, float y)
    {
        // The far edges must move first, since the shift is taken from the old left and top.
        // Moving (2, 3, 11, 12) to (0, 0) gives right 11 - 2 = 9 and bottom 12 - 3 = 9.
        right += x - left;
        bottom += y - top;
        left = x;
        top = y;
        return *this;
    }
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    BRect InsetByCopy(float dx, float dy) const
    {
        BRect r = *this;
        return r.InsetBy(dx, dy);
    }
    BRect OffsetByCopy(float dx, float dy) const
    {
        BRect r = *this;
        return r.OffsetBy(dx, dy);
    }
    BRect OffsetByCopy(BPoint p) const { return OffsetByCopy(p.x, p.y); }
    BRect OffsetToCopy(float x, float y) const
    {
        BRect r = *this;
        return r.OffsetTo(x, y);
    }
    BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

    bool Contains(BPoint p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool Contains(BRect r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool Intersects(BRect r) const
    {
        // Touching edges count as an overlap, because edges are inclusive; an invalid rectangle
        // intersects nothing.
        return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom &&
               r.bottom >= top;
    }

    // Intersection and union.
    BRect operator&(BRect r) const
    {
        // Disjoint operands give an invalid result: spans 0 to 9 and 20 to 29 yield left 20, right
        // 9.
        return BRect(std::fmax(left, r.left), std::fmax(top, r.top), std::fmin(right, r.right),
                     std::fmin(bottom, r.bottom));
    }
    BRect operator|(BRect r) const
    {
        return BRect(std::fmin(left, r.left), std::fmin(top, r.top), std::fmax(right, r.right),
                     std::fmax(bottom, r.bottom));
    }
    bool operator==(BRect r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(BRect r) const { return !(*this == r); }
};

inline void BPoint::ConstrainTo(BRect rect)
{
    // The lower bound is applied last, so left wins when the rectangle is invalid.
    x = std::fmax(rect.left, std::fmin(x, rect.right));
    y = std::fmax(rect.top, std::fmin(y, rect.bottom));
}
