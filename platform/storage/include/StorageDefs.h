// Limits and open modes of the storage kit.
#pragma once

#include <SupportDefs.h>

enum {
    B_FILE_NAME_LENGTH = 256,  // bytes of a leaf name, NUL included
    B_PATH_NAME_LENGTH = 1024, // bytes of a path, NUL included
};

// Open modes of BFile: one access mode, or-ed with any of the flags.
enum {
    B_READ_ONLY = 0x0000,
    B_WRITE_ONLY = 0x0001,
    B_READ_WRITE = 0x0002,
    B_OPEN_MODE_MASK = 0x0003,

    B_FAIL_IF_EXISTS = 0x0100, // with B_CREATE_FILE: fail when the file exists
    B_CREATE_FILE = 0x0200,    // create the file when it does not exist
    B_ERASE_FILE = 0x0400,     // truncate to zero bytes when opened for writing
    B_OPEN_AT_END = 0x0800,    // every Write appends at the end
};
