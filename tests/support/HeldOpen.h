// Holds every opening of one file, by any thread of the test process, until
// the test lets it go: a thread of the program that reads the file (a
// decoder, say) waits in its open() at a point the test can see, for as long
// as the test needs, without the test sleeping.
//
//     test_support::HeldOpen held(path);
//     ASSERT_TRUE(held.IsHeld());
//     ... the program starts reading path ...
//     ASSERT_TRUE(test_support::WaitUntil([&] { return held.Waiting() > 0; }));
//     ... the reader is held in its open() ...
//     held.Release();
//
// The test program's own open() stands before the C library's, so the opens
// of the code linked into it are looked at (not those a shared library makes
// itself); every open but those of the held path goes on at once. Only one
// HeldOpen lives at a time.
#pragma once

#include <string>

namespace test_support
{

class HeldOpen
{
public:
    // path as the program opens it (a full path).
    explicit HeldOpen(std::string path);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    // Whether opens of the path are held (until Release).
    bool IsHeld() const { return fHeld; }

    // How many opens of the path wait now.
    int Waiting() const;

    // Lets the waiting opens, and every later one, go on.
    void Release();

private:
    bool fHeld = false;
};

} // namespace test_support
