// Helpers shared by the storage kit's classes; not for use outside the kit.
#pragma once

#include <string>

#include <StorageDefs.h>
#include <SupportDefs.h>

namespace storage_private
{

// Makes an absolute path with "." and ".." resolved by name, repeated and
// trailing slashes removed ("/" stays "/"). Relative paths are taken from the
// current folder. Symbolic links are not followed: "a/link/.." is "a".
status_t normalize_path(const char* path, std::string* out);

// Splits a normalized absolute path into its folder and leaf ("/a/b" gives
// "/a" and "b"; "/x" gives "/" and "x"; "/" gives "" and "/").
void split_path(const std::string& path, std::string* folder, std::string* leaf);

// The last errno as a status.
status_t errno_status();

// The target of the symbolic link at path, followed until it is no link
// (at most 40 steps, else B_LINK_LIMIT); a path that is no link is returned as
// it is. The result is normalized; a dangling link gives its final target.
status_t resolve_links(const std::string& path, std::string* out);

} // namespace storage_private
