/*
 * Keeps a descriptor, its path and its status in step: Adopt sets all three, Unset resets them,
 * and both first close a descriptor still held.
 */
#include <Node.h>

#include <unistd.h>

#include "StoragePrivate.h"

BNode::BNode() : fFD(-1), fStatus(B_NO_INIT) {}

BNode::~BNode()
{
    if (fFD >= 0)
        close(fFD);
}

void BNode::Unset()
{
    if (fFD >= 0)
        close(fFD);
    // Without this the destructor would close the same number again.
    fFD = -1;
    fPath.clear();
    fStatus = B_NO_INIT;
}

void BNode::Adopt(int fd, std::string path)
{
    if (fFD >= 0)
        close(fFD);
    fFD = fd;
    fPath = std::move(path);
    fStatus = B_OK;
}

status_t BNode::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fstat(fFD, st) != 0)
        return storage_private::errno_status();
    return B_OK;
}
