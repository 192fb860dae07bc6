#include "toolkit/AppPrivacy.h"

#include <Entry.h>
#include <Path.h>

#include "toolkit/StringUtils.h"

TAppPrivacy gAppPrivacy;

namespace
{

// The absolute path of what path names, links followed; empty when it names
// nothing.
std::string resolved_path(const char* path)
{
    BEntry entry(path, true);
    if (entry.InitCheck() != B_OK || !entry.Exists())
        return std::string();
    BPath resolved;
    if (entry.GetPath(&resolved) != B_OK || resolved.Path() == nullptr)
        return std::string();
    return resolved.Path();
}

} // namespace

TAppPrivacy::~TAppPrivacy() = default;

void TAppPrivacy::AnalyzeExePath(const char* argv0)
{
    const std::string given = argv0 != nullptr ? argv0 : "";
    std::string path;
    if (given.find('/') != std::string::npos)
        path = resolved_path(given.c_str());
    if (path.empty())
        path = resolved_path("/proc/self/exe");
    if (path.empty())
        path = given; // nothing better is known
    fExeName = extract_file_name(path);
    fExePath = extract_file_folder_path_kernel(path, 1);
}
