// Path and text helpers. Paths are UTF-8 byte strings with '/' as the only
// separator; positions are byte positions. "Last dot" and "last slash" are the
// positions of the last '.' and '/' in the whole string. None of these touch
// the file system.
#pragma once

#include <string>

// The path with its extension replaced by ext: up to and including the last
// dot of the last component, else the path and a dot, then ext.
std::string reext(const std::string& path, const std::string& ext);

// Everything after the last slash (the whole path without one).
std::string extract_file_name(const std::string& path);

// The first (last slash + keep) bytes, never more than the path; empty when
// there is no slash. keep 0 gives the folder without its trailing slash, 1
// with it.
std::string extract_file_folder_path_kernel(const std::string& path, int keep);

// The path and "." ext when its last component has no dot, else the path.
std::string add_ext(const std::string& path, const std::string& ext);

// The text after the last dot of the whole string (folders included).
std::string extract_file_ext(const std::string& path);

// The last component without its extension.
std::string extract_file_body(const std::string& path);

// s without leading and trailing spaces and tabs.
std::string trim(const std::string& s);
