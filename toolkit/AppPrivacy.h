// TAppPrivacy: where the running program lives.
//
// main fills the one instance, gAppPrivacy, from the program's first argument
// before anything else runs; afterwards it is only read. The folder is where
// the help documents lie beside the executable.
#pragma once

#include <string>

class TAppPrivacy
{
public:
    TAppPrivacy() = default;
    virtual ~TAppPrivacy();

    // Fills both fields from the path the program was started with, taken
    // as an absolute path with symbolic links followed. A name without any
    // "/" was found through PATH and says nothing about the folder, and a
    // path that names nothing (the program was started under another name)
    // cannot be followed either: both are replaced by the running
    // executable itself (/proc/self/exe), so that a program started from
    // PATH or through a link still finds its own folder.
    void AnalyzeExePath(const char* argv0);

    // The executable's folder with its final "/" (empty until analysed).
    std::string ExePath() const { return fExePath; }
    // The executable's file name (empty until analysed).
    std::string ExeName() const { return fExeName; }

private:
    std::string fExeName;
    std::string fExePath;
};

extern TAppPrivacy gAppPrivacy;
